// E-books, DjVu, PDF forms and Hangul word processor documents, as the
// real tools write them; the marks without their structure, and damaged
// records, on bytes laid out here from the published formats.
#include <gtest/gtest.h>

#include <string>

#include "builder.h"
#include "expect_lines.h"

namespace {

using expect::Bytes;
using fixtures::Builder;
using fixtures::Text;

TEST(BooksTest, RealBooksAreNamedWithTheirTitleAndAuthor) {
    expect::ExpectWholeOutputs(
        {
            {"documents/photo.djvu", "DjVu document, 1 page, 32 x 24, 100 dpi\r\n"},
            {"documents/bitonal.djvu", "DjVu document, 1 page, 64 x 48, 300 dpi\r\n"},
            {"documents/bundle.djvu",
             "DjVu document, 2 pages (bundled, 2 files), first page 32 x 24, 100 dpi\r\n"},
            {"documents/book.mobi",
             "Mobipocket e-book, version 6, 189 bytes of text in 1 record, PalmDOC-compressed\r\n"
             "title: \"Test Book\"\r\nauthor: \"Ann Author\"\r\n"},
            // The title in UTF-8 (the book's text encoding 65001), shown in
            // the code page of the tests' own conversion, Latin-1.
            {"documents/book.azw3",
             "Mobipocket e-book (KF8), version 8, 772 bytes of text in 1 record, "
             "PalmDOC-compressed\r\ntitle: \"Caf\xE9 \xB7 Book\"\r\nauthor: \"Ann Author\"\r\n"},
            {"documents/book.pdb",
             "PalmDOC e-book, 55 bytes of text in 1 record, PalmDOC-compressed\r\n"
             "title: \"Test Book\"\r\n"},
            {"documents/book.lit", "Microsoft Reader e-book (LIT), version 1\r\n"},
            {"documents/form.fdf", "FDF form data (PDF forms), version 1.2\r\n"},
            {"documents/report.hwp",
             "OLE compound file: Hangul word processor document (HWP), version 5.0.5.0, "
             "compressed\r\ntitle: \"Caf\xE9 \xB7 report\"\r\nauthor: \"Ann Author\"\r\n"},
            {"documents/report.hwpx",
             "Hangul word processor document (HWPX), ZIP archive, 2 entries\r\n"},
            // A FileHeader stream without the HWP signature.
            {"documents/other-header.ole", "OLE compound file\r\n"},
        },
        false);
}

// A Palm database header: name, attributes, dates, type and creator at 60,
// the record count at 76 and the record list (offset, attributes, id).
Bytes PalmDatabase(const char* type, uint16_t records, uint32_t firstOffset, size_t size) {
    Builder b(size);
    b.At(0).Text("Laid out").At(60).Text(type).At(76).U16BE(records);
    for (size_t i = 0; i < records && 78 + 8 * i + 8 <= size; ++i)
        b.At(78 + 8 * i).U32BE(firstOffset + 16 * i);
    return b.Done();
}

// A DjVu page: "AT&T", the form and its type, an INFO chunk (width and
// height big-endian, version, the resolution little-endian, gamma, flags).
Bytes DjvuPage(uint32_t formSize, uint16_t dpi) {
    return Builder(0)
        .At(0)
        .Text("AT&TFORM")
        .U32BE(formSize)
        .Text("DJVUINFO")
        .U32BE(10)
        .U16BE(640)
        .U16BE(480)
        .U8(24)
        .U8(0)
        .U16(dpi)
        .U8(22)
        .U8(1)
        .Done();
}

TEST(BooksTest, MarksWithoutTheirStructureAreNotNamedAndDamageIsAProblem) {
    expect::ExpectOutputs({
        {"djvu page cut short", DjvuPage(200, 300),
         "DjVu document, 1 page, 640 x 480, 300 dpi\r\n"
         "problem: DjVu form runs to byte 212, past the end of the file (34 bytes)\r\n"},
        {"djvu resolution no decoder takes", DjvuPage(22, 7),
         "DjVu document, 1 page, 640 x 480, 7 dpi\r\n"
         "problem: DjVu page resolution of 7 dpi\r\n"},
        {"djvu of another form type",
         Builder(32).At(0).Text("AT&TFORM").U32BE(20).Text("ILBM").Done(),
         "unknown binary data, 32 bytes\r\n"},
        {"palm records past the end", PalmDatabase("BOOKMOBI", 3, 4096, 128),
         "Mobipocket e-book\r\n"
         "problem: Palm database record 0 at offset 4096, out of order or past the end\r\n"},
        {"palmdoc claiming more text than its records hold",
         [] {
             Bytes b = PalmDatabase("TEXtREAd", 2, 96, 160);
             Bytes doc =
                 Builder(16).At(0).U16BE(1).U16BE(0).U32BE(9000).U16BE(1).U16BE(4096).Done();
             std::copy(doc.begin(), doc.end(), b.begin() + 96);
             return b;
         }(),
         "PalmDOC e-book, 9000 bytes of text in 1 record, uncompressed\r\n"
         "title: \"Laid out\"\r\n"
         "problem: Palm e-book claims 9000 bytes of text in 1 record\r\n"},
        // The type elsewhere than at 60, and the names in prose: no book.
        {"palm type at 0", Text("BOOKMOBI and TEXtREAd are Palm database types.\n"),
         "ASCII text\r\n"},
        {"hwp signature without its end bytes",
         Text("HWP Document File V3.00 is what the first bytes say\n"), "ASCII text\r\n"},
        // The rows' marks after the first byte.
        {"lit mark later", Text("A LIT file starts ITOLITLS, then its version.\n"),
         "ASCII text\r\n"},
        {"fdf header later", Text("form data: %FDF-1.2 starts an FDF file\n"), "ASCII text\r\n"},
    });
}

}  // namespace
