// Class registration entries and creation of components through the per-user
// registry: ProgID -> CLSID -> InprocServer32 path -> dlopen ->
// DllGetClassObject -> class factory -> object. The same road a host takes to
// the plug-in and the plug-in takes to the device-access components.
#pragma once

#include "browser/com_abi.h"
#include "browser/registry_store.h"

#include <string>
#include <vector>

namespace rt417 {

// What one creatable class writes under HKEY_CLASSES_ROOT.
struct TClassEntry {
    CLSID Clsid;
    std::string Description;       // default value of the ProgID and CLSID keys
    std::string ProgId;            // version-dependent, "Rt417ui.BrowseDlg.1"
    std::string IndependentProgId; // "Rt417ui.BrowseDlg"; may be empty
    std::string ThreadingModel;    // "Apartment"
    std::string TypeLib;           // LIBID text, or empty
    bool Programmable = false;
};

// A type library and the interfaces described in it.
struct TTypeLibEntry {
    GUID Libid;
    std::string Version; // "1.0"
    std::string HelpString;
    std::vector<std::pair<IID, std::string>> Interfaces; // IID and name
};

// The class's keys with `libraryPath` as its server; the CLSID key is
// replaced whole. HKEY_CLASSES_ROOT\CLSID itself is created when missing.
void WriteClassEntries(TRegistryStore& store, const TClassEntry& entry,
                       const std::string& libraryPath);
// Removes the class's keys; HKEY_CLASSES_ROOT\CLSID itself stays.
void RemoveClassEntries(TRegistryStore& store, const TClassEntry& entry);
void WriteTypeLibEntries(TRegistryStore& store, const TTypeLibEntry& lib,
                         const std::string& libraryPath);
void RemoveTypeLibEntries(TRegistryStore& store, const TTypeLibEntry& lib);

// The HRESULT of a registry transaction's outcome.
HRESULT RegistryResult(TRegistryOutcome outcome);

// The full path of the shared library holding `address` (one of its own
// functions or objects); empty when unknown.
std::string LibraryPathOf(const void* address);

// ProgID -> CLSID; REGDB_E_CLASSNOTREG (CO_E_CLASSSTRING) when not registered.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid);
// Loads the class's in-process server and asks it for its class object. A
// library once loaded stays loaded for the life of the process.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateByProgId(const std::string& progId, REFIID riid, void** ppv);

// Why `progId` cannot be created, in words a user can act on: the registry
// file looked in, what is missing there or which library failed to load, and
// how to register it ("rt417host register " + `library`, or a placeholder when
// `library` is empty). `hr` is what CreateByProgId returned; it is named only
// when the registry shows nothing wrong.
std::string DescribeCreationFailure(const std::string& progId, HRESULT hr,
                                    const std::string& library = {});

// Loads a library and calls one of its registration exports by name
// ("DllRegisterServer" or "DllUnregisterServer").
HRESULT CallLibraryExport(const std::string& libraryPath, const char* exportName,
                          std::string* error = nullptr);

} // namespace rt417
