#!/usr/bin/env bash
# Stand-ins for what .NET obfuscators and bundlers leave, made by Mono's C#
# compiler: an attribute type of the tool's name applied to the module or
# the assembly with the text that names it, a loader class, an embedded
# resource under the tool's naming. The compiler is real; the names are
# the tools' as they are widely described, not taken from their output.
# Near misses: the names as mere strings, the framework's own
# ObfuscationAttribute (ordinary sources set it for any obfuscator), and a
# type of the tool's name defined but never applied.
#   make_dotnet_marks.sh OUTPUT_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
# name | attribute target | namespace | type | argument
while IFS='|' read -r name target space type argument; do
    open= close= full=$type
    if [[ -n $space ]]; then open="namespace $space {" close="}" full=$space.$type; fi
    cat > "$name.cs" <<CS
using System;
[$target: $full("$argument")]
$open
[AttributeUsage(AttributeTargets.All)]
internal sealed class $type : Attribute { public $type(string text) {} }
$close
static class Program { static void Main() { Console.WriteLine("hello"); } }
CS
    mcs -nologo -out:"$out/dotnet-$name.exe" "$name.cs" &
done <<'ROWS'
confuserex|module||ConfusedByAttribute|ConfuserEx v1.0.0
confuser|module||ConfusedByAttribute|Confuser v1.9.0.0
dotfuscator|assembly||DotfuscatorAttribute|12345:1:0:4.9.7750.30281
smartassembly|assembly|SmartAssembly.Attributes|PoweredByAttribute|Powered by SmartAssembly 8.1.0.4892
cryptoobfuscator|assembly|CryptoObfuscator|ProtectedWithCryptoObfuscatorAttribute|
agiledotnet|assembly|SecureTeam.Attributes|ObfuscatedByAgileDotNetAttribute|
ROWS

# Costura: its loader class, and an embedded assembly under its naming.
cat > costura.cs <<'CS'
using System;
namespace Costura { internal static class AssemblyLoader { internal static void Attach() {} } }
static class Program { static void Main() { Costura.AssemblyLoader.Attach(); Console.WriteLine("hello"); } }
CS
printf 'stands for a compressed assembly' > library.bin
mcs -nologo -out:"$out/dotnet-costura.exe" -resource:library.bin,costura.example.dll.compressed \
    costura.cs &

cat > strings.cs <<'CS'
using System;
using System.Reflection;
[assembly: Obfuscation(Feature = "renaming", Exclude = true)]
static class Program { static void Main() {
  Console.WriteLine("ConfusedByAttribute ConfuserEx v1.0.0 DotfuscatorAttribute PoweredByAttribute Costura.AssemblyLoader costura.x.dll.compressed"); } }
CS
mcs -nologo -out:"$out/dotnet-nearmiss-strings.exe" strings.cs &
cat > unapplied.cs <<'CS'
using System;
internal sealed class ConfusedByAttribute : Attribute { public ConfusedByAttribute(string text) {} }
static class Program { static void Main() { Console.WriteLine(typeof(ConfusedByAttribute).Name + " ConfuserEx v1.0.0"); } }
CS
mcs -nologo -out:"$out/dotnet-nearmiss-unapplied.exe" unapplied.cs &
wait
