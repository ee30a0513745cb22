// One Tarnwick setup at a time on a machine: a mutex in a private namespace of the Administrators group for
// elevated starts, a named mutex in the global namespace for everyone.
#include "run/SetupLock.h"

#include <sddl.h>

namespace run {

namespace {

// In the global namespace, so that a deployment tool's start in the system account's session and a
// user's start at the desktop see each other.
const char kUsersMutexName[] = "Global\\Velmor.Tarnwick.Setup";

// The administrators' mark: a namespace is known by its boundary (this name, the Administrators group, high
// integrity) and its prefix, and only a process within the boundary can make it. Private namespaces are
// machine-wide, not per session.
const wchar_t kBoundaryName[] = L"Velmor.Tarnwick.Setup";
const wchar_t kNamespacePrefix[] = L"Velmor.Tarnwick";
const wchar_t kAdministratorsMutexName[] = L"Velmor.Tarnwick\\Setup";
// The namespace and its mutex: the system account and the Administrators group only, so nobody else can
// open them, let alone keep them in being after their setup has ended.
const char kAdministratorsOnly[] = "D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The mutex exists exactly while some setup has it open, so its existence is the mark; nobody needs to own
// it, and a setup that dies lets go of it with its handles.
MarkAttempt CreateMark(platform::KernelHandle& mutex, HANDLE created) {
  const DWORD error = ::GetLastError();
  mutex.Reset(created);
  if (mutex && error != ERROR_ALREADY_EXISTS) return MarkAttempt::Taken;
  mutex.Reset();
  // Made by a setup in another account (the system's), it denies us access: it exists all the same. Any
  // other failure (ERROR_INVALID_HANDLE: an event or a semaphore has the name) says nothing about other
  // setups, and nothing keeps a second one out.
  return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? MarkAttempt::Held : MarkAttempt::Refused;
}

MarkAttempt TakeUsersMark(platform::KernelHandle& mutex) {
  return CreateMark(mutex, ::CreateMutexA(nullptr, FALSE, kUsersMutexName));
}

// A well-known SID of this machine; false when the system cannot make it.
bool WellKnownSid(WELL_KNOWN_SID_TYPE type, BYTE (&sid)[SECURITY_MAX_SID_SIZE]) {
  DWORD size = sizeof sid;
  return ::CreateWellKnownSid(type, nullptr, sid, &size) != FALSE;
}

bool AddSid(platform::BoundaryDescriptor& boundary, WELL_KNOWN_SID_TYPE type, BOOL(WINAPI* add)(HANDLE*, PSID)) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  if (!WellKnownSid(type, sid)) return false;
  // The descriptor may move as it grows.
  HANDLE descriptor = boundary.Release();
  const bool added = add(&descriptor, sid) != FALSE;
  boundary.Reset(descriptor);
  return added;
}

MarkAttempt TakeAdministratorsMark(platform::PrivateNamespace& space, platform::KernelHandle& mutex) {
  // Wine's CreateBoundaryDescriptorW is a stub that returns nothing (and its CreatePrivateNamespaceW ends
  // the process): without a boundary nothing further is tried.
  platform::BoundaryDescriptor boundary(::CreateBoundaryDescriptorW(kBoundaryName, 0));
  if (!boundary) return MarkAttempt::Unavailable;
  if (!AddSid(boundary, WinBuiltinAdministratorsSid, &::AddSIDToBoundaryDescriptor)) return MarkAttempt::Refused;
  // High integrity too (Windows 7 and later): an administrator's unelevated programs, whose token holds the
  // group for denying only, cannot make it either.
  using AddLabelFn = BOOL(WINAPI*)(HANDLE*, PSID);
  const auto addLabel = reinterpret_cast<AddLabelFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "AddIntegrityLabelToBoundaryDescriptor")));
  if (addLabel && !AddSid(boundary, WinHighLabelSid, addLabel)) return MarkAttempt::Refused;

  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdministratorsOnly, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    return MarkAttempt::Refused;
  }
  const platform::LocalMemory descriptorMemory(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // Made by the first elevated setup, opened by the next (whatever code the making gave); one that ends
  // between the two tries is made again.
  for (int attempt = 0; attempt < 3 && !space; ++attempt) {
    space.Reset(::CreatePrivateNamespaceW(&attributes, boundary.Get(), kNamespacePrefix));
    if (!space) space.Reset(::OpenPrivateNamespaceW(boundary.Get(), kNamespacePrefix));
    const DWORD error = ::GetLastError();
    if (!space && error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND) return MarkAttempt::Refused;
  }
  if (!space) return MarkAttempt::Refused;
  return CreateMark(mutex, ::CreateMutexW(&attributes, FALSE, kAdministratorsMutexName));
}

}  // namespace

LockRights CurrentLockRights() {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  BOOL member = FALSE;
  if (!WellKnownSid(WinBuiltinAdministratorsSid, sid) || !::CheckTokenMembership(nullptr, sid, &member))
    return LockRights::User;
  return member ? LockRights::Administrators : LockRights::User;
}

bool AdministratorsMarkAvailable() {
  return platform::BoundaryDescriptor(::CreateBoundaryDescriptorW(kBoundaryName, 0)).Valid();
}

LockState DecideLock(LockRights rights, MarkAttempt administratorsMark, MarkAttempt usersMark) {
  if (rights == LockRights::Administrators) {
    if (administratorsMark == MarkAttempt::Taken) return LockState::Held;
    if (administratorsMark == MarkAttempt::Held) return LockState::OtherSetup;
  }
  switch (usersMark) {
    case MarkAttempt::Taken: return LockState::Held;
    case MarkAttempt::Held: return LockState::OtherSetup;
    case MarkAttempt::Refused:
    case MarkAttempt::Unavailable: break;
  }
  return LockState::Unusable;
}

SetupLock::SetupLock(LockRights rights) {
  MarkAttempt administratorsMark = MarkAttempt::Unavailable;
  if (rights == LockRights::Administrators)
    administratorsMark = TakeAdministratorsMark(namespace_, administratorsMutex_);
  // Another elevated setup runs: it holds the users' mark already, or cannot.
  MarkAttempt usersMark = MarkAttempt::Unavailable;
  if (administratorsMark != MarkAttempt::Held) usersMark = TakeUsersMark(usersMutex_);
  state_ = DecideLock(rights, administratorsMark, usersMark);
  if (state_ != LockState::Held) {
    usersMutex_.Reset();
    administratorsMutex_.Reset();
    namespace_.Reset();
  }
}

}  // namespace run
