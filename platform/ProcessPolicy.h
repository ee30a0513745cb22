// Mitigations the process turns on for itself at start-up, where the system has them.
#pragma once

#include <windows.h>

namespace platform {

// SetProcessMitigationPolicy's shape, so that a test can stand in for the system's.
using SetMitigationPolicyFn = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY policy, PVOID buffer, SIZE_T size);

// Turns on Redirection Guard: the system then refuses to follow a junction or mount point that a user
// without administrator rights made, wherever this process opens a path. Where the system does not know
// the policy (Windows 7 has no such call, Windows 8 and older Windows 10 refuse the policy) or refuses
// it, nothing changes; true when it is on. Call before the first file operation.
bool TurnOnRedirectionGuard();
// The same through a given SetProcessMitigationPolicy; nullptr: the system has none.
bool TurnOnRedirectionGuard(SetMitigationPolicyFn setPolicy);

}  // namespace platform
