#include "StoreUnderTest.h"

#include "settings/Hive.h"

// After our own headers: windows.h names HKEY_LOCAL_MACHINE as a macro.
#include <windows.h>

namespace tintwork::test {

struct StoreUnderTest::Place {
    QByteArray key; // below the player's real root
    HKEY root = nullptr;
};

StoreUnderTest::StoreUnderTest() : place_(std::make_unique<Place>()) {
    place_->key =
        QByteArray("SOFTWARE\\TintworkTests\\") + QByteArray::number(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, place_->key.constData());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, place_->key.constData(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &place_->root, nullptr) != ERROR_SUCCESS)
        place_->root = nullptr;
    else if (RegOverridePredefKey(HKEY_CURRENT_USER, place_->root) != ERROR_SUCCESS) {
        RegCloseKey(place_->root);
        place_->root = nullptr;
    }
}

StoreUnderTest::~StoreUnderTest() {
    if (!place_->root)
        return;
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(place_->root);
    RegDeleteTreeA(HKEY_CURRENT_USER, place_->key.constData());
    // Gone when no other test program still has a key there.
    RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\TintworkTests");
}

QString StoreUnderTest::location() const {
    return place_->root ? Hive::defaultLocation() : QString();
}

bool StoreUnderTest::listsValuesByName() {
    // Wine's registry keeps a key's values sorted; Windows keeps the order stored.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace tintwork::test
