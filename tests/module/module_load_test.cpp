// Loads the built module file as a host would and checks what the host sees.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "host/hem_records.h"
#include "test_paths.h"

namespace {

class ModuleLoadTest : public testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(ModulePath().c_str());
        ASSERT_NE(module, nullptr) << ModulePath() << ": error " << GetLastError();
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }

    const uint8_t* Base() const { return reinterpret_cast<const uint8_t*>(module); }
    const IMAGE_NT_HEADERS32* Headers() const {
        auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base());
        return reinterpret_cast<const IMAGE_NT_HEADERS32*>(Base() + dos->e_lfanew);
    }
    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return Headers()->OptionalHeader.DataDirectory[index];
    }
    template <typename T>
    const T* At(DWORD rva) const {
        return reinterpret_cast<const T*>(Base() + rva);
    }

    HMODULE module = nullptr;
};

TEST_F(ModuleLoadTest, ExportsHemLoadAloneByNameAndOrdinalOne) {
    FARPROC byName = GetProcAddress(module, "Hem_Load");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), byName);

    auto* exports =
        At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    EXPECT_STREQ(At<char>(exports->Name), "QVR_Hem.hem");
    EXPECT_EQ(exports->NumberOfFunctions, 1u);
    EXPECT_EQ(exports->NumberOfNames, 1u);
    EXPECT_EQ(exports->Base, 1u);
}

TEST_F(ModuleLoadTest, ImportsKernel32OnlyAndHasNoThreadLocalData) {
    auto* import =
        At<IMAGE_IMPORT_DESCRIPTOR>(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    for (; import->Name; ++import)
        EXPECT_EQ(lstrcmpiA(At<char>(import->Name), "KERNEL32.dll"), 0) << At<char>(import->Name);
    EXPECT_EQ(Directory(IMAGE_DIRECTORY_ENTRY_TLS).VirtualAddress, 0u);
}

TEST_F(ModuleLoadTest, HemLoadWritesTheInfoAddressAndTheInfoImageIsExact) {
    auto load = reinterpret_cast<HemLoadFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "Hem_Load")));
    ASSERT_NE(load, nullptr);
    uint8_t record[280];
    std::memset(record, 0x5A, sizeof record);
    EXPECT_EQ(load(reinterpret_cast<HemLoadRecord*>(record)), 0);
    for (size_t i = 0; i < 276; ++i) ASSERT_EQ(record[i], 0x5A) << "offset " << i;

    uint32_t infoAddress;
    std::memcpy(&infoAddress, record + 276, 4);
    auto* info = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(infoAddress));
    uint32_t entry;
    std::memcpy(&entry, info + 20, 4);
    DWORD imageSize = Headers()->OptionalHeader.SizeOfImage;
    EXPECT_GE(entry, GateAddress(Base()));
    EXPECT_LT(entry, GateAddress(Base()) + imageSize) << "the entry lies in the module";

    Image expected(268, 0, 0);
    expected.U32(4, 4)
        .U32(8, 0x13000)
        .U32(12, 0x3FD7)
        .U32(20, entry)
        .Text(48, "QVR")
        .Text(64, "Quivarro")
        .Text(172, "Hem Author: Brannix")
        .Text(220, "Quivarro Authors: Tolvane, Oskerd");
    EXPECT_EQ(Bytes(info, info + 268), expected.bytes);
}

}  // namespace
