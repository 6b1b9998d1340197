#!/usr/bin/env bash
# Makes installers, self-extracting archives and packed-looking programs
# with the real tools Debian ships, for the scanner's detection tests:
#   make_installers.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

# An ordinary program of the cross compiler, and one to carry archives.
printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' > hello.c
i686-w64-mingw32-gcc-posix -O2 -s -o "$out/mingw-hello.exe" hello.c
printf 'some payload to archive\n%.0s' $(seq 200) > payload.txt

# NSIS installer.
cat > setup.nsi <<'NSI'
OutFile "nsis-setup.exe"
Name "Example"
RequestExecutionLevel user
Section
  SetOutPath $TEMP
  File payload.txt
SectionEnd
NSI
makensis -V1 setup.nsi
cp nsis-setup.exe "$out/"

# 7z: a console SFX module (an ELF program) with the archive behind it, and
# a PE program with a 7z archive appended.
7z a -bso0 -bsp0 payload.7z payload.txt
cat /usr/lib/p7zip/7zCon.sfx payload.7z > "$out/7z-sfx.elf"
cat "$out/mingw-hello.exe" payload.7z > "$out/7z-behind.exe"

# ZIP self-extracting: the unzip SFX stub, the archive behind it, offsets fixed.
zip -q -X payload.zip payload.txt
cat "$(command -v unzipsfx)" payload.zip > "$out/zip-sfx.elf"
zip -q -A "$out/zip-sfx.elf"

# A cabinet, a program carrying one, and a Windows Installer package.
gcab -c -n payload.cab payload.txt
cp payload.cab "$out/payload.cab"
cat "$out/mingw-hello.exe" payload.cab > "$out/cab-behind.exe"
cat > product.wxs <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Example" Language="1033" Version="1.2.3" Manufacturer="Example Corp"
           UpgradeCode="12345678-1234-1234-1234-123456789012">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="Example">
          <Component Id="Payload" Guid="12345678-1234-1234-1234-123456789013">
            <File Id="payload" Source="payload.txt" />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="Payload" /></Feature>
  </Product>
</Wix>
WXS
wixl -o "$out/product.msi" product.wxs
