// The disks family on file systems, partition tables, discs and virtual
// disks that the tools that make them made at build time, and on laid-out
// ones no tool here writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "damage.h"
#include "expect_lines.h"

namespace {

using expect::Bytes;

// Each row gives a built image, its first line and one further detail, which is empty where the
// row asks for none. The VHDX creator stops inside its quotes, so the rest of QEMU's version may
// change without breaking the row.
TEST(DisksTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"disks/fat12.img", "FAT12 file system, label \"QVRFAT\", 2 MiB, clusters of 2 KiB",
         "volume serial 1234-5678"},
        {"disks/fat16.img", "FAT16 file system, label \"QVRFAT16\", 8 MiB, clusters of 1 KiB", ""},
        {"disks/fat32.img", "FAT32 file system, label \"QVRFAT32\", 33 MiB, clusters of 512 bytes",
         ""},
        {"disks/ext4.img", "ext4 file system, label \"qvrext\", 4 MiB, blocks of 1 KiB",
         "UUID 0b2d8c40-5f1e-4a44-9d2c-2f8b1d1a0e01"},
        {"disks/ext2.img", "ext2 file system, label \"old\", 2 MiB, blocks of 1 KiB", ""},
        {"disks/ntfs.img",
         "NTFS file system, label \"QVRNTFS\", 4.0 MiB, clusters of 4 KiB, version 3.1", ""},
        {"disks/exfat.img",
         "exFAT file system, label \"QVREXFAT\", 4 MiB, clusters of 4 KiB, revision 1.0", ""},
        {"disks/mbr.img", "DOS/MBR partition table, 2 partitions",
         "partition 1: FAT32 (LBA), 2 MiB at sector 2048, active"},
        {"disks/gpt.img", "GPT partition table, 2 partitions, 512-byte sectors, disk 8 MiB",
         "partition 1: EFI system, 1 MiB at sector 2048, \"boot\""},
        {"disks/disc.iso", "ISO 9660 CD-ROM file system, label \"QVRDISC\", 362 KiB, Joliet", ""},
        {"disks/bridge.iso", "ISO 9660 CD-ROM file system, label \"QVRBRIDGE\", 838 KiB, UDF", ""},
        {"disks/udf.img",
         "UDF 2.01 file system, label \"QVRUDF\", 1.7 MiB partition, blocks of 512 bytes", ""},
        {"disks/disk.vpc", "VHD virtual disk (dynamic), virtual size 64.0 MiB, created by \"qemu\"",
         ""},
        {"disks/disk.vhdx", "VHDX virtual disk (dynamic), virtual size 64 MiB, blocks of 8 MiB",
         "creator: \"QEMU v7.2."},
        {"disks/disk.vmdk",
         "VMDK virtual disk (monolithicSparse), virtual size 64 MiB, grains of 64 KiB", ""},
        {"disks/disk.qcow2",
         "QCOW2 virtual disk, version 3, virtual size 64 MiB, clusters of 64 KiB", ""},
        {"disks/overlay.qcow2",
         "QCOW2 virtual disk, version 3, virtual size 64 MiB, clusters of 64 KiB",
         "backing file: \"disk.qcow2\""},
        {"disks/disk.vdi",
         "VDI virtual disk (dynamic), version 1.1, virtual size 64 MiB, blocks of 1 MiB", ""},
        {"disks/real.sqfs", "squashfs file system, version 4.0, xz, 128 KiB blocks, 2 inodes",
         "made 2020-09-13 12:26:40 UTC"},
        {"disks/classic.hfs",
         "HFS file system, label \"QvrDisk\", 800 KiB, blocks of 512 bytes, 0 files in the root "
         "folder",
         ""},
    });
}

// A squashfs superblock of another version, or whose tables are out of
// their order, is not named; one cut short says so.
TEST(DisksTest, SquashfsNearMissesAndACutImage) {
    // Each copy below gets a single change, so a failure points to the one field that was altered.
    Bytes image = RequiredFixture("disks/real.sqfs");
    // The superblock takes 96 bytes. The edits below reach byte 79 without checks of their own, so
    // a shorter image has to end the test here.
    ASSERT_GE(image.size(), 96u);
    Bytes version3 = image, tables = image;
    // The field is a little-endian 16-bit number. Its high byte is already 0 in a 4.0 image, so
    // changing the low byte turns 4 into 3.
    version3[28] = 3;  // s_major
    // The inode table where the directory table is.
    std::copy(image.begin() + 72, image.begin() + 80, tables.begin() + 64);
    // This asks just that the first line doesn't say squashfs, and leaves open what it says
    // instead.
    for (const Bytes& miss : {version3, tables})
        EXPECT_EQ(expect::FirstLine(Scan(miss)).find("squashfs"), std::string::npos);
    // The cut is measured from the bytes in use, not from the file's size, because losing padding
    // alone would leave the image whole. With 600 bytes in use in a 4096-byte file, the cut falls
    // at 300.
    size_t used = fixtures::Get(image, 40, 8);  // bytes_used, which mksquashfs pads to 4 KiB
    std::string cut = Scan(fixtures::Cut(image, used / 2));
    // The leading line break makes the problem start a line of its own after an earlier one. The
    // text stops before the sizes, which depend on how well the image was compressed.
    EXPECT_NE(cut.find("\r\nproblem: squashfs image is shorter than its "), std::string::npos)
        << cut;
}

// Partitions that hold file systems the mkfs tools made: the lines after
// the first name them, in order.
TEST(DisksTest, PartitionLinesNameTheFileSystemInside) {
    // The start sectors follow from the sizes: 4 MiB is 8192 sectors of 512 bytes, so a partition
    // at 2048 is followed by one at 10240, then 18432 and 26624. A change to one size in the image
    // moves the later rows' sectors too.
    const expect::Named partitions[] = {
        {"disks/mbr-fs.img", "DOS/MBR partition table, 2 partitions",
         "partition 1: FAT16 (LBA), 4 MiB at sector 2048, active, FAT16 \"EFI\"\r\n"
         "partition 2: Linux, 11 MiB at sector 10240, ext4 \"qvrhome\"\r\n"},
        {"disks/gpt-fs.img", "GPT partition table, 4 partitions, 512-byte sectors, disk 20 MiB",
         "partition 1: EFI system, 4 MiB at sector 2048, \"boot\", FAT16 \"EFI\"\r\n"
         "partition 2: Microsoft basic data, 4 MiB at sector 10240, \"data\", NTFS\r\n"
         "partition 3: Microsoft basic data, 4 MiB at sector 18432, \"exchange\", exFAT\r\n"
         "partition 4: Linux file system, 4 MiB at sector 26624, \"home\", ext4 \"qvrhome\"\r\n"},
    };
    for (const expect::Named& n : partitions) {
        SCOPED_TRACE(n.file);
        Bytes bytes = BuiltFixture(n.file);
        // A fatal assertion leaves the whole test, so the rows after a missing fixture aren't run.
        ASSERT_FALSE(bytes.empty()) << "fixture missing";
        std::string text = Scan(bytes);
        // Joining the first line and the details pins the order of the partitions and lets no
        // other line come between them.
        std::string expected = std::string(n.firstLine) + "\r\n" + n.detail;
        // Just the start of the output is compared, so further lines may follow. If the output is
        // shorter than expected, substr returns what there is and the comparison fails without
        // throwing.
        EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

// The expected numbers come from the values written by the fixture builders. bcachefs version 1026
// is 1 * 1024 + 2, shown as 1.2, while 26 lies below 1024 and is shown as it is. The disk image's
// 20480 sectors of 512 bytes make 10 MiB, and its property list offset 600 is 0x258. The two weak
// files hold just a boot signature or an ext magic in otherwise zero bytes.
TEST(DisksTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"disks/bcachefs",
             "bcachefs file system, label \"qvrdata\", metadata version 1.2 (oldest 1.2)\r\n"
             "UUID 4fa11b1e-75e6-4210-9167-34e1769c0fe1\r\n"},
            {"disks/bcachefs-current",
             "bcachefs file system, label \"qvrdata\", metadata version 26 (oldest 26)\r\n"
             "UUID 4fa11b1e-75e6-4210-9167-34e1769c0fe1\r\n"},
            {"disks/hdd-raw-copy.imgc",
             "HDD Raw Copy Tool disk image, tool version 1.10, drive \"QVRDISK 500\", serial "
             "\"QVR0123456\"\r\nthe disk's 512 bytes follow the header at 0x500\r\n"},
            {"disks/hfsplus",
             "HFS+ file system, 4 KiB, blocks of 4 KiB, 12 files, 3 folders\r\nlast mounted by "
             "\"10.0\"\r\n"},
            {"disks/dmg",
             "Apple disk image (UDIF), 10 MiB disk\r\nblock map: property list of 300 bytes at "
             "0x258\r\n"},
            {"disks/weak-boot-signature", "unknown binary data, 512 bytes\r\n"},
            {"disks/weak-ext-magic", "unknown binary data, 2048 bytes\r\n"},
        },
        true);
}

}  // namespace

namespace {

// The tool's name before fields that are no text, and bcachefs's magic a
// byte out of place, are not named.
TEST(DisksTest, MarksOutOfPlaceAreNotNamed) {
    expect::ExpectOutputs({
        {"raw copy name before binary fields",
         fixtures::Builder(1280)
             .At(0)
             .U8(17)
             .Text("HDD Raw Copy Tool")
             .At(256)
             .U8(4)
             .Text(std::string("\x01\x02\x03\x04", 4))
             .Done(),
         "unknown binary data, 1280 bytes\r\n"},
        {"bcachefs magic moved",
         [] {
             // One zero inserted before the magic moves it from byte 4120 to 4121, while the
             // versions at 4112 stay put. The resize drops the last byte, so the file keeps its
             // 8192 bytes and differs by position alone. The insert needs a fixture of at least
             // 4120 bytes.
             fixtures::Bytes b = LaidOut("disks/bcachefs-current");
             b.insert(b.begin() + 4096 + 24, 0);
             b.resize(8192);
             return b;
         }(),
         "unknown binary data, 8192 bytes\r\n"},
    });
}

}  // namespace
