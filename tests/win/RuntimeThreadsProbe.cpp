// The thread calls setup.exe answers for the compiler's runtime (app/RuntimeThreads.cpp), linked here in
// place of winpthread: each call under threads that race for it, and the runtime's own users of them
// (exceptions in flight on several threads, a function-local static made while others wait for it).
// Prints every check that failed with what it saw; exit status 0 when all held.
#include <windows.h>
#include <pthread.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 8;
int failures = 0;

void Check(bool held, const char* check, const std::string& saw) {
  if (held) return;
  ++failures;
  std::printf("FAILED: %s (saw %s)\n", check, saw.c_str());
}

struct Start {
  const std::function<void(int)>* body;
  int index;
  HANDLE go;
};

DWORD WINAPI StartedThread(void* p) {
  auto* start = static_cast<Start*>(p);
  ::WaitForSingleObject(start->go, INFINITE);
  (*start->body)(start->index);
  return 0;
}

// Runs body(i) on kThreads threads let go together.
void OnThreads(const std::function<void(int)>& body) {
  HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<Start> starts(kThreads);
  std::vector<HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) {
    starts[i] = Start{&body, i, go};
    HANDLE thread = ::CreateThread(nullptr, 0, StartedThread, &starts[i], 0, nullptr);
    if (thread) threads.push_back(thread);
  }
  Check(go && threads.size() == kThreads, "threads started", std::to_string(threads.size()));
  ::SetEvent(go);
  const DWORD waited = ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 60000);
  Check(waited == WAIT_OBJECT_0, "threads ended within a minute", std::to_string(waited));
  for (HANDLE thread : threads) ::CloseHandle(thread);
  if (go) ::CloseHandle(go);
}

pthread_once_t once = PTHREAD_ONCE_INIT;
volatile LONG onceRuns = 0, onceDone = 0;

void OnceRunsOnceAndEveryCallerWaitsForIt() {
  volatile LONG returnedEarly = 0;
  OnThreads([&](int) {
    pthread_once(&once, [] {
      ::InterlockedIncrement(&onceRuns);
      ::Sleep(50);  // the others arrive while it runs
      ::InterlockedExchange(&onceDone, 1);
    });
    if (!onceDone) ::InterlockedIncrement(&returnedEarly);
  });
  Check(onceRuns == 1, "pthread_once ran its function once", std::to_string(onceRuns));
  Check(returnedEarly == 0, "no pthread_once returned before the function had run", std::to_string(returnedEarly));
}

pthread_mutex_t staticMutex = PTHREAD_MUTEX_INITIALIZER;

void MutexesKeepOutEachOther() {
  // A mutex as the runtime declares its own (the static initialiser) and one made by pthread_mutex_init.
  pthread_mutex_t madeMutex;
  Check(pthread_mutex_init(&madeMutex, nullptr) == 0, "pthread_mutex_init", "an error");
  for (pthread_mutex_t* mutex : {&staticMutex, &madeMutex}) {
    volatile int counter = 0;  // read and written apart: two threads inside at once lose counts
    volatile LONG errors = 0;
    OnThreads([&](int) {
      for (int n = 0; n < 2000; ++n) {
        if (pthread_mutex_lock(mutex) != 0) ::InterlockedIncrement(&errors);
        const int seen = counter;
        if (n % 64 == 0) ::SwitchToThread();
        counter = seen + 1;
        if (pthread_mutex_unlock(mutex) != 0) ::InterlockedIncrement(&errors);
      }
    });
    const char* which = mutex == &staticMutex ? "static mutex" : "made mutex";
    Check(counter == kThreads * 2000, (std::string(which) + ": every count of 16000 kept").c_str(),
          std::to_string(counter));
    Check(errors == 0, (std::string(which) + ": lock and unlock succeeded").c_str(), std::to_string(errors));
  }
  Check(pthread_mutex_destroy(&madeMutex) == 0, "pthread_mutex_destroy", "an error");
  // Many mutexes, each first locked by every thread at once: the system object is made once for each.
  constexpr int kFresh = 300;
  std::vector<pthread_mutex_t> fresh(kFresh, PTHREAD_MUTEX_INITIALIZER);
  std::vector<int> counts(kFresh, 0);
  OnThreads([&](int) {
    for (int j = 0; j < kFresh; ++j) {
      pthread_mutex_lock(&fresh[j]);
      const int seen = counts[j];
      ::SwitchToThread();
      counts[j] = seen + 1;
      pthread_mutex_unlock(&fresh[j]);
    }
  });
  int lost = 0;
  for (int j = 0; j < kFresh; ++j) lost += kThreads - counts[j];
  Check(lost == 0, "mutexes first locked by every thread at once kept out each other", std::to_string(lost));
  for (pthread_mutex_t& mutex : fresh) pthread_mutex_destroy(&mutex);
  // Destroyed, it can be made again.
  const bool again = pthread_mutex_init(&madeMutex, nullptr) == 0 && pthread_mutex_lock(&madeMutex) == 0 &&
                     pthread_mutex_unlock(&madeMutex) == 0 && pthread_mutex_destroy(&madeMutex) == 0;
  Check(again, "a destroyed mutex made and used again", "an error");
}

pthread_mutex_t gateMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gateCondition = PTHREAD_COND_INITIALIZER;
bool gateOpen = false;
int gateWaiting = 0;

// Opens the gate once every thread waits at it.
DWORD WINAPI GateOpener(void*) {
  for (;;) {
    pthread_mutex_lock(&gateMutex);
    const bool all = gateWaiting == kThreads;
    if (all) {
      gateOpen = true;
      pthread_cond_broadcast(&gateCondition);
    }
    pthread_mutex_unlock(&gateMutex);
    if (all) return 0;
    ::Sleep(1);
  }
}

void BroadcastWakesEveryWaiter() {
  volatile LONG woken = 0, errors = 0;
  HANDLE opener = ::CreateThread(nullptr, 0, GateOpener, nullptr, 0, nullptr);
  OnThreads([&](int) {
    pthread_mutex_lock(&gateMutex);
    ++gateWaiting;
    while (!gateOpen) {
      if (pthread_cond_wait(&gateCondition, &gateMutex) != 0) ::InterlockedIncrement(&errors);
    }
    pthread_mutex_unlock(&gateMutex);
    ::InterlockedIncrement(&woken);
  });
  Check(opener && ::WaitForSingleObject(opener, 60000) == WAIT_OBJECT_0, "the gate opened", "no opener");
  if (opener) ::CloseHandle(opener);
  Check(woken == kThreads, "every waiter woke", std::to_string(woken));
  Check(errors == 0, "pthread_cond_wait succeeded", std::to_string(errors));
}

void KeysHoldAValuePerThreadAndLeaveTheLastErrorAlone() {
  pthread_key_t key;
  Check(pthread_key_create(&key, nullptr) == 0, "pthread_key_create", "an error");
  int values[kThreads];
  volatile LONG setBefore = 0, wrongValue = 0, lastErrorChanged = 0;
  OnThreads([&](int i) {
    if (pthread_getspecific(key) != nullptr) ::InterlockedIncrement(&setBefore);
    pthread_setspecific(key, &values[i]);
    ::Sleep(10);  // the others set theirs meanwhile
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    if (pthread_getspecific(key) != &values[i]) ::InterlockedIncrement(&wrongValue);
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) ::InterlockedIncrement(&lastErrorChanged);
  });
  Check(setBefore == 0, "a key holds nothing on a thread that has not set it", std::to_string(setBefore));
  Check(wrongValue == 0, "each thread reads back its own value", std::to_string(wrongValue));
  Check(lastErrorChanged == 0, "pthread_getspecific keeps the last error", std::to_string(lastErrorChanged));
}

struct SlowToMake {
  SlowToMake() {
    ::InterlockedIncrement(&made);
    ::Sleep(50);
    ready = true;
  }
  static volatile LONG made;
  bool ready = false;
};
volatile LONG SlowToMake::made = 0;

const SlowToMake& TheSlowOne() {
  static SlowToMake one;
  return one;
}

// What the runtime does with them: each thread's exception in flight is its own, and a function-local
// static is made once while the others wait for it.
void TheRuntimeOverThem() {
  volatile LONG wrongException = 0, notReady = 0;
  OnThreads([&](int i) {
    for (int n = 0; n < 200; ++n) {
      try {
        try {
          throw std::runtime_error(std::to_string(i));
        } catch (const std::runtime_error&) {
          ::SwitchToThread();  // another thread throws meanwhile
          throw;
        }
      } catch (const std::runtime_error& e) {
        if (e.what() != std::to_string(i)) ::InterlockedIncrement(&wrongException);
      }
    }
    if (!TheSlowOne().ready) ::InterlockedIncrement(&notReady);
  });
  Check(wrongException == 0, "each thread caught its own exception", std::to_string(wrongException));
  Check(SlowToMake::made == 1, "a function-local static made once", std::to_string(SlowToMake::made));
  Check(notReady == 0, "no thread used the static before it was made", std::to_string(notReady));
}

}  // namespace

int main() {
  OnceRunsOnceAndEveryCallerWaitsForIt();
  MutexesKeepOutEachOther();
  BroadcastWakesEveryWaiter();
  KeysHoldAValuePerThreadAndLeaveTheLastErrorAlone();
  TheRuntimeOverThem();
  std::printf(failures ? "%d checks failed\n" : "all checks held\n", failures);
  return failures ? 1 : 0;
}
