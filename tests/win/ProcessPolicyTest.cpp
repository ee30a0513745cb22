// Redirection Guard: the policy asked of the system, and what is reported where the system refuses it.
#include "platform/ProcessPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
  PROCESS_MITIGATION_POLICY policy;
  SIZE_T size;
  DWORD flags;
};
std::vector<Call> g_calls;
BOOL g_answer = TRUE;

BOOL WINAPI StandIn(PROCESS_MITIGATION_POLICY policy, PVOID buffer, SIZE_T size) {
  g_calls.push_back({policy, size, size == sizeof(DWORD) ? *static_cast<const DWORD*>(buffer) : 0xFFFFFFFFu});
  return g_answer;
}

TEST(RedirectionGuard, AsksForEnforcementAndReportsTheSystemsAnswer) {
  for (const BOOL answer : {TRUE, FALSE}) {
    g_calls.clear();
    g_answer = answer;
    EXPECT_EQ(platform::TurnOnRedirectionGuard(&StandIn), answer == TRUE);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].policy, ProcessRedirectionTrustPolicy);
    EXPECT_EQ(g_calls[0].size, sizeof(DWORD)) << "the policy is one DWORD of flags";
    // Bit 0 enforces; bit 1 would only audit (log what it would have refused).
    EXPECT_EQ(g_calls[0].flags, 1u);
  }
}

TEST(RedirectionGuard, WithoutTheCallNothingHappens) { EXPECT_FALSE(platform::TurnOnRedirectionGuard(nullptr)); }

}  // namespace
