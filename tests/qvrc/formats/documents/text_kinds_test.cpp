// Kinds of text named by their structure, scripts followed by binary
// data, and PDFs behind other bytes, as real tools write them; the same
// shapes in ordinary text, and the marks moved, stay text.
#include <gtest/gtest.h>

#include <string>

#include "expect_lines.h"

namespace {

using fixtures::Text;

// The offsets belong to the stored fixtures: a change to the script text before the binary data,
// or to the comment lines before a PDF header, moves them and the expected line with them. The
// comments-whole.pdf row is the undamaged counterpart of the cut and tailed PDFs in the next test,
// with the same header offset of 65.
TEST(TextKindsTest, RealFilesAreNamedByTheirStructure) {
    expect::ExpectNamedOnTheFirstLine({
        {"documents/table.csv", "CSV table, 4 records of 3 fields, ASCII text, CRLF line ends", ""},
        {"documents/table.tsv",
         "TSV table (tab-separated values), 4 records of 3 fields, ASCII text, CRLF line ends", ""},
        {"documents/meeting.ics",
         "iCalendar data, version 2.0, 2 events, ASCII text, CRLF line ends",
         "generator: \"-//QVR test//EN\""},
        {"documents/ann.vcf", "vCard data, version 3.0, 1 card, ASCII text, CRLF line ends", ""},
        {"documents/subs.srt",
         "SubRip subtitles, 2 cues, the last ending at 00:00:04.000, ASCII text", ""},
        {"documents/subs.vtt",
         "WebVTT subtitles, 2 cues, the last ending at 00:00:04.000, ASCII text", ""},
        {"documents/playlist.m3u8", "HLS media playlist (M3U8), version 3, 3 segments, ASCII text",
         ""},
        {"documents/image.xpm",
         "X pixmap image (XPM), 8 x 8, 2 colours, 1 character per pixel, ASCII text", ""},
        {"documents/installer.run",
         "self-extracting archive (Makeself 2.4.5), script for sh, ASCII text then binary data "
         "from offset 18746",
         "title: \"demo\""},
        {"documents/shebang-gzip.sh", "script for sh, ASCII text then binary data from offset 47",
         ""},
        {"documents/comments-whole.pdf",
         "PDF document, version 1.7, header at offset 65 (after comment lines)", ""},
    });
}

// Damage at the end must leave the identification alone, so the cut and tailed copies keep version
// 1.7 and offset 65 and gain a problem line. In the tailed copy 3001 bytes follow the marker, more
// than 1024, which puts it outside the last KiB. The wording in brackets depends on what precedes
// the header: comment lines or other data.
TEST(TextKindsTest, PdfsCutOrWithATailSaySo) {
    expect::ExpectWholeOutputs(
        {
            {"documents/comments-cut.pdf",
             "PDF document, version 1.7, header at offset 65 (after comment lines)\r\n"
             "problem: no %%EOF marker at the end (truncated?)\r\n"},
            {"documents/comments-tail.pdf",
             "PDF document, version 1.7, header at offset 65 (after comment lines)\r\n"
             "problem: 3001 bytes follow the %%EOF marker (readers look for it in the last "
             "KiB)\r\n"},
            {"documents/bytes-cut.pdf",
             "PDF document, version 1.7, header at offset 18 (after other data)\r\n"
             "problem: no %%EOF marker at the end (truncated?)\r\n"},
            // Past the first KiB readers do not look: text.
            {"documents/comments-past-1k.pdf", "8-bit text (not UTF-8)\r\n"},
        },
        false);
}

// One playlist that must be named comes first, then inputs that each come close to a known kind.
TEST(TextKindsTest, LaidOutPlaylistsAndTheirNearMisses) {
    // An entry is a path or address, not a line: list.m3u has four lines after #EXTM3U, but the
    // two #EXTINF lines only describe what follows them, which leaves 2 entries. The length of -1
    // does not drop the second one.
    expect::ExpectWholeOutputs({{"documents/list.m3u", "M3U playlist, 2 entries, ASCII text\r\n"}},
                               true);
    // Equal field counts alone do not make a table: both prose lines split into 2 fields at their
    // comma and stay text. The unequal rows have 3, 2 and 3 fields, and the open quote runs to the
    // end of the input. The cut calendar is still named, as its one event is complete, and gets a
    // problem line instead. Byte counts cover the whole input: the bell script is 10 + 12 + 20 =
    // 42 bytes, so editing its text changes the expected line.
    expect::ExpectOutputs({
        // Prose with a comma on every line, text indented by tabs: no table.
        {"prose with commas",
         Text("Dear John, thank you for the letter.\nI wrote back, as you asked.\n"),
         "ASCII text\r\n"},
        {"tab-indented", Text("one\ttwo\n\tthree\tfour\n"), "ASCII text\r\n"},
        {"rows of unequal fields", Text("a,b,c\n1,2\n3,4,5\n"), "ASCII text\r\n"},
        {"a single record", Text("a,b,c\n"), "ASCII text\r\n"},
        {"a quote never closed", Text("a,b\n\"1,2\n3,4\n"), "ASCII text\r\n"},
        // The marks of the line-by-line kinds, without what must follow them.
        {"paths without #EXTM3U", Text("music/one.mp3\nmusic/two.ogg\n"), "ASCII text\r\n"},
        {"an index without its timing", Text("1\nHello there\n\n2\nWorld\n"), "ASCII text\r\n"},
        {"webvtt as a word", Text("WEBVTTS is not a format\n"), "ASCII text\r\n"},
        {"a calendar begun in prose", Text("BEGIN:VCALENDAR\nthen some prose here\n"),
         "ASCII text\r\n"},
        {"an xpm comment before prose", Text("/* XPM */\nsome words, not an array\n"),
         "ASCII text\r\n"},
        {"a calendar cut before its end",
         Text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:One\r\nEND:VEVENT\r\n"),
         "iCalendar data, version 2.0, 1 event, ASCII text, CRLF line ends\r\n"
         "problem: ends before the END:VCALENDAR of its last object (truncated?)\r\n"},
        // A #! line without a path, or one stray control byte in a script's text.
        {"#! then binary", Text(std::string("#!\x01\x02\x03\x04\x05\x06\x07\x08", 10)),
         "unknown binary data, 10 bytes\r\n"},
        {"a bell in a script", Text("#!/bin/sh\necho \x07 done\necho more text here\n"),
         "unknown binary data, 42 bytes\r\n"},
        {"pdf header after comments on the same line", Text("%c %PDF-1.4\nhello\n"),
         "ASCII text\r\n"},
    });
}

}  // namespace
