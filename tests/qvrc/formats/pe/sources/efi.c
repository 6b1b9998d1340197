/* An EFI application, built with gnu-efi: GCC and GNU ld make an ELF
   object that objcopy turns into a PE image. */
#include <efi.h>
#include <efilib.h>
EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE *table) {
    InitializeLib(image, table);
    Print(L"hello\n");
    return EFI_SUCCESS;
}
