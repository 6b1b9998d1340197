// The .NET fixtures' assembly.
using System.Reflection;

[assembly: AssemblyVersion("3.4.5.6")]
[assembly: AssemblyTitle("Example managed tool")]

public static class Program {
    public static void Main() { System.Console.WriteLine("hello"); }
}
