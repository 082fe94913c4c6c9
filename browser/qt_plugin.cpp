// The exports of librt417ui: the in-process component server of
// Rt417BrowseDlg.
#include "browser/activation.h"
#include "browser/browse_dlg.h"
#include "browser/qt_browse_window.h"
#include "browser/type_library.h"

// C linkage and default visibility keep each export findable by its plain name even when other
// symbols are hidden.
#define RT417_EXPORT extern "C" __attribute__((visibility("default")))

using namespace rt417;

namespace {

std::string OwnPath() {
    // A static inside this library has an address in the library's own image, which LibraryPathOf
    // maps back to the library file.
    static const int anchor = 0;
    return LibraryPathOf(&anchor);
}

} // namespace

RT417_EXPORT HRESULT DllCanUnloadNow() {
    return LibraryCanUnloadNow();
}

RT417_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return BrowseDlgClassObject(clsid, riid, ppv, &RunBrowserWindow);
}

RT417_EXPORT HRESULT DllRegisterServer() {
    try {
        const std::string path = OwnPath();
        // Without the library's path no entry could name the server file, so nothing is written.
        if (path.empty())
            return E_UNEXPECTED;
        // Class and type library entries go through one locked load-change-save, so either both
        // are saved or the file stays as it was.
        return RegistryResult(ModifyRegistry(TRegistryStore::DefaultPath(), [&](auto& store) {
            WriteClassEntries(store, Rt417BrowseDlgClass(), path);
            WriteTypeLibEntries(store, Rt417UiTypeLib(), path);
            return true;
        }));
    } catch (...) {
        // Any exception, such as a failed allocation, is reported as out of memory.
        return E_OUTOFMEMORY;
    }
}

RT417_EXPORT HRESULT DllUnregisterServer() {
    try {
        return RegistryResult(ModifyRegistry(TRegistryStore::DefaultPath(), [](auto& store) {
            RemoveClassEntries(store, Rt417BrowseDlgClass());
            RemoveTypeLibEntries(store, Rt417UiTypeLib());
            return true;
        }));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
