// The time scale of the tests that run the program's Qt clock in real time
// (end-to-end and window tests): the clock runs kTestTimeScale times as fast
// as real time, so a 6.5 s write sequence takes 0.65 s while the code above
// the clock still sees the product's milliseconds. klvsim's timings are scaled
// to match (support/sim_rig.h).
//
// The factor leaves every product wait that must take in a reply (the
// shortest: kMacConnectWaitMs, 200 ms of real time) many times longer than a
// round trip on loopback takes under AddressSanitizer on a loaded machine.
#pragma once

#include "link/qt_clock.h"

namespace klv::test {

inline constexpr int kTestTimeScale = 10;

// A test's own wait for something that is bound to happen (a reply, the read
// that ends a write), in program time: ten real seconds, so that a slow
// machine does not fail it; it ends as soon as the thing happens.
inline constexpr int kPatientMs = 10000 * kTestTimeScale;

// Real milliseconds for a timing given in program time.
constexpr int RealMs(int programMs) {
    return programMs / kTestTimeScale;
}

// Before the timers start (for a program: before its first show).
inline void ScaleForTests(QtClock& clock) {
    clock.SetTimeScale(kTestTimeScale);
}

} // namespace klv::test
