// Switches the leak checker off for a scope, where a library keeps what it
// allocated on purpose (Qt's PDF view leaves its render thread and gesture
// recogniser behind when it goes). Nothing happens in a build without the
// address sanitizer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KLV_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KLV_LEAK_CHECKS 1
#endif
#endif

#ifdef KLV_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace klv::test {

struct TLeakChecksOff {
#ifdef KLV_LEAK_CHECKS
    TLeakChecksOff() {
        __lsan_disable();
    }
    ~TLeakChecksOff() {
        __lsan_enable();
    }
#else
    TLeakChecksOff() {}
    ~TLeakChecksOff() {}
#endif
    TLeakChecksOff(const TLeakChecksOff&) = delete;
    TLeakChecksOff& operator=(const TLeakChecksOff&) = delete;
};

} // namespace klv::test
