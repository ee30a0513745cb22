// Mitigations the process turns on for itself at start-up, where the system has them.
#include "platform/ProcessPolicy.h"

namespace platform {

bool TurnOnRedirectionGuard(SetMitigationPolicyFn setPolicy) {
  if (!setPolicy) return false;
  PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy{};
  policy.EnforceRedirectionTrust = 1;
  return setPolicy(ProcessRedirectionTrustPolicy, &policy, sizeof policy) != FALSE;
}

bool TurnOnRedirectionGuard() {
  // Looked up, not imported: Windows 7 has no SetProcessMitigationPolicy, and setup.exe must still start
  // there.
  const auto setPolicy = reinterpret_cast<SetMitigationPolicyFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "SetProcessMitigationPolicy")));
  return TurnOnRedirectionGuard(setPolicy);
}

}  // namespace platform
