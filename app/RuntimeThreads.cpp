// The POSIX thread calls the compiler's runtime makes in setup.exe, answered over Win32 (see app/CMakeLists.txt).
//
// GCC's runtime in this toolchain locks and keeps per-thread values through winpthread: the exception's
// memory and per-thread state, the unwinder's table of frames, function-local statics. The object file of
// winpthread that answers pthread_once holds its threads too, and brings the rest of the library with it
// (cancellation, read-write locks, spin locks: 33 KB of the PE32) for the dozen calls below. These answer
// them with the system's own primitives, for any number of threads. What they leave out: a key's
// destructor is not run when a thread ends (the runtime's one key frees a thread's table of thread-local
// values; setup.exe starts no threads, and its one thread ends with the process), and a mutex locked
// twice by one thread is taken again rather than blocking it. A program that starts threads through the
// standard library links winpthread for that, and this file then fails its link with a second definition
// of these functions rather than mixing the two.
#include <windows.h>
#include <pthread.h>

#include <cerrno>
#include <cstdint>

namespace {

// A mutex or condition variable holds 0 or one of the library's static initialisers (small negative
// numbers) until it is first used; then the address of the system object made for it.
bool Unmade(std::intptr_t value) { return value <= 0 && value >= -3; }

template <typename T, typename Init>
T* Made(std::intptr_t* slot, Init init) {
  auto* place = reinterpret_cast<void* volatile*>(slot);
  void* seen = ::InterlockedCompareExchangePointer(place, nullptr, nullptr);
  if (!Unmade(reinterpret_cast<std::intptr_t>(seen))) return static_cast<T*>(seen);
  const DWORD error = ::GetLastError();
  auto* made = static_cast<T*>(::HeapAlloc(::GetProcessHeap(), 0, sizeof(T)));
  if (!made) {
    ::SetLastError(error);
    return nullptr;
  }
  init(made);
  void* before = ::InterlockedCompareExchangePointer(place, made, seen);
  if (before != seen) {  // another thread made it first
    ::HeapFree(::GetProcessHeap(), 0, made);
    made = static_cast<T*>(before);
  }
  ::SetLastError(error);
  return made;
}

CRITICAL_SECTION* MutexOf(pthread_mutex_t* mutex) {
  return Made<CRITICAL_SECTION>(mutex, [](CRITICAL_SECTION* section) { ::InitializeCriticalSection(section); });
}

CONDITION_VARIABLE* ConditionOf(pthread_cond_t* condition) {
  return Made<CONDITION_VARIABLE>(condition,
                                  [](CONDITION_VARIABLE* variable) { ::InitializeConditionVariable(variable); });
}

}  // namespace

extern "C" {

// 0 not run, 1 running, 2 done.
int pthread_once(pthread_once_t* once, void (*function)(void)) {
  auto* state = reinterpret_cast<volatile LONG*>(once);
  if (::InterlockedCompareExchange(state, 1, 0) == 0) {
    function();
    ::InterlockedExchange(state, 2);
  } else {
    while (::InterlockedCompareExchange(state, 2, 2) != 2) ::SwitchToThread();
  }
  return 0;
}

int pthread_key_create(pthread_key_t* key, void (*)(void*)) {
  const DWORD index = ::TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
  *key = index;
  return 0;
}

// TlsGetValue sets the thread's last error on success: the runtime asks during a throw, and the error a
// caller is about to read must not change under it.
void* pthread_getspecific(pthread_key_t key) {
  const DWORD error = ::GetLastError();
  void* value = ::TlsGetValue(key);
  ::SetLastError(error);
  return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
  return ::TlsSetValue(key, const_cast<void*>(value)) ? 0 : ENOMEM;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*) {
  *mutex = PTHREAD_MUTEX_INITIALIZER;
  return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* mutex) {
  if (!Unmade(*mutex)) {
    auto* section = reinterpret_cast<CRITICAL_SECTION*>(*mutex);
    ::DeleteCriticalSection(section);
    ::HeapFree(::GetProcessHeap(), 0, section);
  }
  *mutex = PTHREAD_MUTEX_INITIALIZER;
  return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  CRITICAL_SECTION* section = MutexOf(mutex);
  if (!section) return ENOMEM;
  ::EnterCriticalSection(section);
  return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
  CRITICAL_SECTION* section = MutexOf(mutex);
  if (!section) return EPERM;
  ::LeaveCriticalSection(section);
  return 0;
}

int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
  CONDITION_VARIABLE* variable = ConditionOf(condition);
  CRITICAL_SECTION* section = MutexOf(mutex);
  if (!variable || !section) return ENOMEM;
  const DWORD error = ::GetLastError();
  const BOOL woken = ::SleepConditionVariableCS(variable, section, INFINITE);
  ::SetLastError(error);
  return woken ? 0 : EINVAL;
}

int pthread_cond_broadcast(pthread_cond_t* condition) {
  CONDITION_VARIABLE* variable = ConditionOf(condition);
  if (!variable) return ENOMEM;
  ::WakeAllConditionVariable(variable);
  return 0;
}

}  // extern "C"
