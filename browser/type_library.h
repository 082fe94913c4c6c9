// The embedded description of the type library RT417UILib: what the
// dispatch side of IVexDialog answers (member names, dispatch ids, kinds) and
// what registration writes for the library.
#pragma once

#include "browser/activation.h"
#include "browser/com_abi.h"

#include <string_view>

namespace rt417 {

struct TMemberDesc {
    const char* Name;
    INVOKEKIND Kind;
    DISPID Id;
    short Slot;   // position in IVexDialog after the seven IUnknown and IDispatch slots
    short Params; // the return value included
};

inline constexpr TMemberDesc kVexDialogMembers[] = {
    {"Flags", INVOKE_PROPERTYGET, 120, 1, 1},  {"Flags", INVOKE_PROPERTYPUT, 120, 2, 1},
    {"Input", INVOKE_PROPERTYGET, 122, 3, 1},  {"Input", INVOKE_PROPERTYPUT, 122, 4, 1},
    {"Output", INVOKE_PROPERTYGET, 123, 5, 1}, {"DoModal", INVOKE_FUNC, 121, 6, 1},
};

inline constexpr const char* kTypeLibHelpString = "Vexo RT417 User Interface 1.0";
inline constexpr const char* kTypeLibVersion = "1.0";

// The dispatch id of a member name, compared without regard to case.
HRESULT VexDialogDispId(std::u16string_view name, DISPID* id);

// The type information of IVexDialog; one object for the library's life, its
// reference count has no effect.
ITypeInfo* VexDialogTypeInfo();

TTypeLibEntry Rt417UiTypeLib();
TClassEntry Rt417BrowseDlgClass();

} // namespace rt417
