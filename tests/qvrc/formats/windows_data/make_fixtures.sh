#!/usr/bin/env bash
# Windows data files by real tools: CHM help by chmcmd (fp-utils), a program
# database by lld-link, and a security catalog: CMS signed data of a
# certificate trust list, whose DER openssl lays out from the description
# below (two members by their hashes) and then signs.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

mkdir -p chm
printf '<html><head><title>Qvr</title></head><body><p>Hello.</p></body></html>\n' >chm/index.html
printf '[OPTIONS]\nCompiled file=help.chm\nDefault topic=index.html\n' >chm/help.hhp
printf 'Language=0x407 German (Germany)\nTitle=Qvr help\n\n[FILES]\nindex.html\n' >>chm/help.hhp
(cd chm && chmcmd help.hhp >/dev/null) && cp chm/help.chm "$out/help.chm"
# A program database of MSF 7.00 from lld-link, the same bytes wherever it
# is built: no folder of this machine recorded, no time stamp.
printf 'int answer(void) { return 42; }\nint main(void) { return answer(); }\n' >answer.c
clang --target=i686-pc-windows-msvc -c -g -gcodeview -O1 -fdebug-compilation-dir=. \
    -fcoverage-compilation-dir=. answer.c -o answer.obj
lld-link /nologo /debug /pdb:answer.pdb /pdbaltpath:answer.pdb '/pdbsourcepath:C:\qvr' /nodefaultlib \
    /entry:main /subsystem:console /brepro answer.obj /out:answer.exe
cp answer.pdb "$out/msvc32.pdb"
cat >ctl.cnf <<'END'
asn1 = SEQUENCE:ctl
[ctl]
usage = SEQUENCE:usage
identifier = FORMAT:HEX,OCTETSTRING:51565231
updated = UTCTIME:200913122640Z
algorithm = SEQUENCE:algorithm
subjects = SEQUENCE:subjects
[usage]
purpose = OID:1.3.6.1.4.1.311.12.1.1
[algorithm]
oid = OID:1.3.6.1.4.1.311.12.1.2
params = NULL
[subjects]
first = SEQUENCE:first
second = SEQUENCE:second
[first]
hash = FORMAT:HEX,OCTETSTRING:0123456789ABCDEF0123456789ABCDEF01234567
attributes = SET:none
[second]
hash = FORMAT:HEX,OCTETSTRING:89ABCDEF0123456789ABCDEF0123456789ABCDEF
attributes = SET:none
[none]
END
openssl asn1parse -genconf ctl.cnf -out ctl.der -noout
openssl req -x509 -newkey rsa:2048 -nodes -keyout catalog-key.pem -out catalog-cert.pem \
    -subj /CN=qvr-catalog -days 3650 2>/dev/null
openssl cms -sign -binary -nodetach -noattr -nosmimecap -in ctl.der \
    -econtent_type 1.3.6.1.4.1.311.10.1 -signer catalog-cert.pem -inkey catalog-key.pem \
    -outform DER -out "$out/security.cat"
