// Fault guard: runs a piece of code (a call into a plug-in, an engine callback) so that a
// hardware fault inside it (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort() (SIGABRT raised
// by the thread itself) comes back to the caller as a
// FaultRecord instead of killing the process at once. The caller then decides: log, write
// the crash record and _exit(1), or report an error and live on.
//
//   vocilex::FaultRecord fault;
//   bool completed = vocilex::RunGuarded([&] { result = effect->dispatcher(...); }, fault);
//   if (!completed) {
//     char text[321];
//     vocilex::FormatExceptionText(fault, text, sizeof text);
//     ...
//   }
//
// How it works: each guarded call records a sigsetjmp point in a thread-local frame; the
// signal handler (installed once per process, running on a per-thread alternate stack so that
// a stack overflow can be caught too) fills the frame's record and siglongjmps back. Nothing
// the interrupted code was doing is unwound: no destructors run for its frames, and any lock
// it held stays held. Treat the interrupted code's state as lost.
//
// A C++ exception that leaves the guarded code is caught the same way and reported as
// kExceptionCppThrow.
//
// Guards nest; a fault belongs to the innermost guard of its thread. A fault outside every
// guard is handed to whatever handled the signal before (by default the process dies with a
// core dump), so code outside guards crashes as it always did.
//
// Threads: call PrepareFaultGuardThread() once at the start of each thread that runs guarded
// code in real time (the audio engine thread): it allocates the thread's alternate signal
// stack. RunGuarded does it on first use otherwise, which allocates once. After that,
// RunGuarded neither allocates nor locks and is real-time safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vocilex {

// What a caught fault looked like, in the terms of the Windows exception it stands for.
struct FaultRecord {
  int signal = 0;                    // SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
  int signalCode = 0;                // siginfo_t::si_code
  std::uint32_t exceptionCode = 0;   // 0xC0000005 access violation, 0xC0000094, ...
  std::uintptr_t faultAddress = 0;   // the instruction that faulted
  std::uintptr_t accessAddress = 0;  // the memory it touched (access violations)
  bool writeAccess = false;          // the access was a write
};

// Windows exception codes that faults are reported as.
inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FD;
// abort(): the status a program that aborts ends with (STATUS_FATAL_APP_EXIT).
inline constexpr std::uint32_t kExceptionAbort = 0x40000015;
// A C++ exception thrown out of the guarded code (the code such exceptions are raised with
// on Windows); faultAddress stays 0.
inline constexpr std::uint32_t kExceptionCppThrow = 0xE06D7363;

// Installs the process's handlers (once) and this thread's alternate signal stack.
void PrepareFaultGuardThread();

// Runs fn(context) under a guard. True when it returned normally; false when a fault was
// caught, with `fault` filled in.
bool RunGuardedCall(void (*fn)(void* context), void* context, FaultRecord& fault);

template <typename Fn>
bool RunGuarded(Fn&& fn, FaultRecord& fault) {
  auto call = [&fn] { fn(); };
  return RunGuardedCall([](void* context) { (*static_cast<decltype(call)*>(context))(); }, &call, fault);
}

// The name of a Windows exception code ("EXCEPTION_ACCESS_VIOLATION", ...), or null when the
// code has none.
const char* GetExceptionCodeName(std::uint32_t code);

// The description of a fault, cut to the buffer (which always ends in a zero):
//   "Unhandled exeption. Access violation reading location 0x0 by address 0x55D0C3A1B2C4"
//   "Unhandled exeption by address 0x55D0C3A1B2C4. Exception code: EXCEPTION_INT_DIVIDE_BY_ZERO"
//   "Unhandled exeption by address 0x55D0C3A1B2C4. Exception code: c0000096"
// Returns the number of characters written.
std::size_t FormatExceptionText(const FaultRecord& fault, char* buffer, std::size_t size);

}  // namespace vocilex
