/*
 * Writes and removes the registry keys that make a class and its type library findable, and
 * resolves creation requests along that same data. A ProgID's CLSID value leads to the class's
 * key, whose InprocServer32 default value is the path of a shared library; that library is opened
 * once and kept, and its DllGetClassObject export yields the class object whose factory makes the
 * instance. Every lookup loads a fresh TRegistryStore from the default path, so a registration
 * written to that file is seen by the next call. DescribeCreationFailure retraces the same steps
 * to find the one that breaks, and CallLibraryExport shares the same library cache.
 */
#include "browser/activation.h"

#include "browser/com_util.h"

#include <cstdio>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace rt417 {

namespace {

// Every key built here starts from this prefix, so writes, removals and lookups all agree on one
// root.
const std::string kRoot(kClassesRoot);

// The key of one class under the root. Writing, removing, CoGetClassObject and
// DescribeCreationFailure all build it this way, so GuidText must give the same text when
// registering and when looking up.
std::string ClsidKey(const CLSID& clsid) {
    return kRoot + "\\CLSID\\" + GuidText(clsid);
}

// In-process servers by path. A library is never closed: objects and class
// objects handed out may live as long as the process.
void* LoadServer(const std::string& path, std::string* error) {
    // Function-local statics: the cache is built on first use and shared by every caller in the
    // process. The mutex covers the whole find-then-open, so two threads asking for one path do
    // not both open it and both insert.
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    const std::lock_guard lock(mutex);
    // Keyed by the exact path text, so two spellings of one file are two entries.
    // CallLibraryExport passes a realpath-resolved path, while CoGetClassObject passes the
    // registry text as stored.
    if (const auto it = loaded.find(path); it != loaded.end())
        return it->second;
    // RTLD_NOW resolves every symbol at load, so a library with unresolved references fails here,
    // with dlerror's text, rather than at a later call. RTLD_LOCAL keeps its symbols out of the
    // global scope.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The dlerror text is read at once because a later dl call replaces it. A failed load is
        // not cached, so the next call tries again.
        if (error)
            *error = ::dlerror();
        return nullptr;
    }
    loaded.emplace(path, handle);
    return handle;
}

} // namespace

// Writes the ProgID key (description plus CLSID value) and, when given, the version-independent
// ProgID with a CurVer naming the versioned one. It then writes the CLSID key with ProgID,
// optional VersionIndependentProgID, Programmable, the InprocServer32 path with its ThreadingModel
// value, and optional TypeLib. Only the CLSID key is deleted first; the ProgID keys are
// overwritten value by value.
void WriteClassEntries(TRegistryStore& store, const TClassEntry& entry,
                       const std::string& libraryPath) {
    const std::string clsid = GuidText(entry.Clsid);
    // Makes the CLSID parent exist before the class key below it is replaced.
    store.CreateKey(kRoot + "\\CLSID");
    store.SetValue(kRoot + "\\" + entry.ProgId, "", entry.Description);
    store.SetValue(kRoot + "\\" + entry.ProgId + "\\CLSID", "", clsid);
    if (!entry.IndependentProgId.empty()) {
        const std::string vi = kRoot + "\\" + entry.IndependentProgId;
        store.SetValue(vi, "", entry.Description);
        store.SetValue(vi + "\\CLSID", "", clsid);
        store.SetValue(vi + "\\CurVer", "", entry.ProgId);
    }
    const std::string key = ClsidKey(entry.Clsid);
    store.DeleteTree(key); // replaced whole: nothing of an earlier entry survives
    store.SetValue(key, "", entry.Description);
    store.SetValue(key + "\\ProgID", "", entry.ProgId);
    if (!entry.IndependentProgId.empty())
        store.SetValue(key + "\\VersionIndependentProgID", "", entry.IndependentProgId);
    if (entry.Programmable)
        store.CreateKey(key + "\\Programmable");
    // CoGetClassObject passes this default value unchanged to LoadServer and dlopen, so the path
    // text written here is the path that gets opened.
    store.SetValue(key + "\\InprocServer32", "", libraryPath);
    store.SetValue(key + "\\InprocServer32", "ThreadingModel", entry.ThreadingModel);
    if (!entry.TypeLib.empty())
        store.SetValue(key + "\\TypeLib", "", entry.TypeLib);
}

// Deletes the three trees WriteClassEntries makes. Nothing is read back from the registry, so the
// entry must carry the same ProgIDs and CLSID that were used when writing.
void RemoveClassEntries(TRegistryStore& store, const TClassEntry& entry) {
    store.DeleteTree(kRoot + "\\" + entry.ProgId);
    if (!entry.IndependentProgId.empty())
        store.DeleteTree(kRoot + "\\" + entry.IndependentProgId);
    store.DeleteTree(ClsidKey(entry.Clsid));
}

// Replaces the whole LIBID tree, so versions other than lib.Version are dropped. It then writes
// the help string, the library path under 0\linux and FLAGS "0". For example, Version "1.0" gives
// TypeLib\<libid>\1.0\0\linux = libraryPath. Each interface key is replaced and points back to the
// LIBID and version.
void WriteTypeLibEntries(TRegistryStore& store, const TTypeLibEntry& lib,
                         const std::string& libraryPath) {
    const std::string libid = GuidText(lib.Libid);
    const std::string key = kRoot + "\\TypeLib\\" + libid + "\\" + lib.Version;
    store.DeleteTree(kRoot + "\\TypeLib\\" + libid);
    store.SetValue(key, "", lib.HelpString);
    store.SetValue(key + "\\0\\linux", "", libraryPath);
    store.SetValue(key + "\\FLAGS", "", "0");
    for (const auto& [iid, name] : lib.Interfaces) {
        const std::string ikey = kRoot + "\\Interface\\" + GuidText(iid);
        store.DeleteTree(ikey);
        store.SetValue(ikey, "", name);
        store.SetValue(ikey + "\\TypeLib", "", libid);
        store.SetValue(ikey + "\\TypeLib", "Version", lib.Version);
    }
}

// Removes the LIBID tree with all its versions, and each listed interface key. Interfaces not in
// lib.Interfaces are left alone.
void RemoveTypeLibEntries(TRegistryStore& store, const TTypeLibEntry& lib) {
    store.DeleteTree(kRoot + "\\TypeLib\\" + GuidText(lib.Libid));
    for (const auto& iface : lib.Interfaces)
        store.DeleteTree(kRoot + "\\Interface\\" + GuidText(iface.first));
}

// Unreadable and Malformed both become E_UNEXPECTED. The switch has no default, so the trailing
// E_FAIL answers any value outside the listed enumerators.
HRESULT RegistryResult(TRegistryOutcome outcome) {
    switch (outcome) {
    case TRegistryOutcome::Ok:
        return S_OK;
    case TRegistryOutcome::Unreadable:
    case TRegistryOutcome::Malformed:
        return E_UNEXPECTED;
    case TRegistryOutcome::WriteFailed:
        return REGDB_E_WRITEREGDB;
    }
    return E_FAIL;
}

// dladdr names the loaded object that contains the address, and realpath turns a relative or
// symlinked name into an absolute one. When realpath fails, the name dladdr gave is returned
// unchanged. The result is empty when the address lies in no loaded object.
std::string LibraryPathOf(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname)
        return {};
    char full[PATH_MAX];
    if (::realpath(info.dli_fname, full))
        return full;
    return info.dli_fname;
}

// A registry file that does not load reports REGDB_E_CLASSNOTREG. A missing ProgID, or a CLSID
// value that ParseGuid rejects, reports CO_E_CLASSSTRING. *clsid is written only on success.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    TRegistryStore store;
    if (store.Load(TRegistryStore::DefaultPath()) != TRegistryOutcome::Ok)
        return REGDB_E_CLASSNOTREG;
    const auto text = store.Value(kRoot + "\\" + progId + "\\CLSID");
    const auto guid = text ? ParseGuid(*text) : std::nullopt;
    if (!guid)
        return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

// Each call reloads the registry file. An empty InprocServer32 value counts as not registered, an
// unloadable library gives CO_E_DLLNOTFOUND, and a library without the export gives
// CO_E_ERRORINDLL. The export's own HRESULT and *ppv are returned as they come.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    TRegistryStore store;
    if (store.Load(TRegistryStore::DefaultPath()) != TRegistryOutcome::Ok)
        return REGDB_E_CLASSNOTREG;
    const auto path = store.Value(ClsidKey(clsid) + "\\InprocServer32");
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    void* handle = LoadServer(*path, nullptr);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    const auto get = reinterpret_cast<PfnDllGetClassObject>(::dlsym(handle, "DllGetClassObject"));
    if (!get)
        return CO_E_ERRORINDLL;
    return get(clsid, riid, ppv);
}

// Always asks the class object for IClassFactory, whatever riid is. The ComPtr releases the
// factory on return, after CreateInstance has handed its own reference to the caller. Lookup
// failures pass through unchanged.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    const HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, ppv);
}

// Resolves the ProgID and then creates the object without aggregation; the first failing step's
// HRESULT is returned.
HRESULT CreateByProgId(const std::string& progId, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, riid, ppv);
}

// Repeats CreateByProgId's lookup steps in order and reports the first one that fails. Only when
// every step succeeds is hr printed, as "0x" plus eight upper-case hex digits; for example, -1
// prints 0xFFFFFFFF.
std::string DescribeCreationFailure(const std::string& progId, HRESULT hr,
                                    const std::string& library) {
    const std::string file = TRegistryStore::DefaultPath().string();
    const std::string registerIt =
        "\"rt417host register " + (library.empty() ? std::string("LIBRARY.so") : library) + "\"";
    TRegistryStore store;
    const bool loaded = store.Load(file) == TRegistryOutcome::Ok;
    const auto clsidText = loaded ? store.Value(kRoot + "\\" + progId + "\\CLSID") : std::nullopt;
    const auto clsid = clsidText ? ParseGuid(*clsidText) : std::nullopt;
    if (!clsid)
        return progId + " is not registered (registry file " + file +
               "); register the library that provides it: " + registerIt;
    const auto path = store.Value(ClsidKey(*clsid) + "\\InprocServer32");
    if (!path || path->empty())
        return progId + " is registered without a library (registry file " + file +
               "); register its library again: " + registerIt;
    std::string error;
    // Goes through the same cache, so a library that loads here stays open for the rest of the
    // process even though only a message was asked for.
    void* handle = LoadServer(*path, &error);
    if (!handle)
        return progId + " is registered with the library " + *path + ", which cannot be loaded (" +
               error + "); register it again from where it is: " + registerIt;
    if (!::dlsym(handle, "DllGetClassObject"))
        return progId + " is registered with " + *path +
               ", which is no component library (it has no DllGetClassObject)";
    // 16 bytes hold "0x", eight digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return progId + " cannot be created: " + code;
}

// realpath makes both the cache key and the dlopen argument absolute. When realpath fails, for
// example for a missing file, the text is used as given, so dlopen's own error is reported. The
// export takes no arguments, and its HRESULT is returned as is.
HRESULT CallLibraryExport(const std::string& libraryPath, const char* exportName,
                          std::string* error) {
    char full[PATH_MAX];
    const std::string path = ::realpath(libraryPath.c_str(), full) ? full : libraryPath;
    void* handle = LoadServer(path, error);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    const auto fn = reinterpret_cast<PfnDllRegisterServer>(::dlsym(handle, exportName));
    if (!fn) {
        if (error)
            *error = path + " has no export " + exportName;
        return CO_E_ERRORINDLL;
    }
    return fn();
}

} // namespace rt417
