// klvctl doctor: the connection doctor's findings in words or as JSON, and
// its exit code: 0 when every link works, 1 when a finding needs action.
#pragma once

#include <ostream>

#include "ctl/ctl_args.h"
#include "doctor/doctor.h"

namespace klv::ctl {

// The options of a doctor run from the request (broadcast address, ports,
// known addresses).
TDoctorOptions DoctorOptions(const TCtlRequest& r);

// Runs the doctor on the probe and prints its report; the exit code.
int RunDoctorCommand(const TCtlRequest& r, IDoctorProbe& probe, std::ostream& out);

// The report as one JSON object.
std::string DoctorJson(const ITranslator& tr, const TDoctorReport& report);

} // namespace klv::ctl
