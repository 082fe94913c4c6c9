// The component object Rt417BrowseDlg: reference counting with optional
// aggregation, the properties Flags, Input and Output, DoModal, and the
// dispatch side answered from the embedded type description. The window is
// not here: DoModal hands the object's state to a window runner, which the
// library binds to its Qt window.
//
// Lifetime: every live object, plain or aggregated, and every lock of the
// class factory holds one library lock; DllCanUnloadNow answers S_OK only at
// zero. Counts change atomically; everything else runs on the creating
// thread (apartment threading).
#pragma once

#include "browser/com_abi.h"
#include "browser/remembered_paths.h"

#include <atomic>
#include <functional>
#include <string>

namespace rt417 {

// What one dialog object keeps between its windows.
struct TBrowseDlgState {
    TBrowseDlgState() {
        VariantInit(&Input);
        VariantInit(&Output);
    }
    TBrowseDlgState(const TBrowseDlgState&) = delete;
    TBrowseDlgState& operator=(const TBrowseDlgState&) = delete;
    ~TBrowseDlgState() {
        VariantClear(&Input);
        VariantClear(&Output);
    }

    std::int32_t Flags = 0;
    VARIANT Input;
    VARIANT Output;
    TRememberedPaths Paths;
    std::string SerialPortName; // for the object's life only
    std::string ServerPassword; // for the object's life only, never stored
};

// Shows the browser window modally and answers its end code (1, 2, or -1 when
// the window cannot be made). It writes Output only for end code 1.
using TWindowRunner = std::function<int(TBrowseDlgState&)>;

// The library's lock count.
std::atomic<long>& LibraryLocks();
HRESULT LibraryCanUnloadNow();

// The class object of Rt417BrowseDlg for its CLSID, else
// CLASS_E_CLASSNOTAVAILABLE. Made once, on the first call, with the runner
// given then; kept for the library's life.
HRESULT BrowseDlgClassObject(REFCLSID clsid, REFIID riid, void** ppv, const TWindowRunner& runner);

} // namespace rt417
