// The maker's data: name, address, numbers and web addresses, shown in the
// About box and opened from the help menu.
#pragma once

namespace klv {

struct TMakerData {
    const char* Company;
    const char* Street;
    const char* City;
    const char* Phone;
    const char* Fax;
    const char* Mail;
    const char* Web;     // shown and opened from the About box
    const char* HomeUrl; // "Homepage"
    const char* ShopUrl; // "Zum Shop .."
};

inline constexpr TMakerData kMaker = {
    "KLV Steuerungstechnik GmbH",
    "Gewerbestraße 14",
    "D-72764 Reutlingen",
    "+49 7121 9876-0",
    "+49 7121 9876-99",
    "info@klv-steuerungstechnik.example",
    "www.klv-steuerungstechnik.example",
    "https://www.klv-steuerungstechnik.example/",
    "https://shop.klv-steuerungstechnik.example/",
};

} // namespace klv
