#include "platform/faultguard/fault_guard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace vocilex {
namespace {

// SIGABRT too: a plug-in that calls abort() or fails an assertion is a fault like a crash.
constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The innermost guard of a thread.
struct GuardFrame {
  sigjmp_buf jump;
  FaultRecord* fault;
  GuardFrame* outer;
};

// What the handler reads: plain data, constant-initialised, so that touching it from a
// signal handler never runs an initialiser or registers a destructor.
struct ThreadState {
  GuardFrame* innermost;
  std::uintptr_t stackLow;  // lowest address of the thread's stack, to tell a stack overflow
  bool prepared;
};
constinit thread_local ThreadState threadState{nullptr, 0, false};

// The thread's alternate signal stack, released when the thread ends.
struct AlternateStack {
  void* memory = nullptr;
  std::size_t size = 0;

  ~AlternateStack() {
    if (memory == nullptr) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
      stack_t disable{};
      disable.ss_flags = SS_DISABLE;
      sigaltstack(&disable, nullptr);
    }
    munmap(memory, size);
  }
};
thread_local AlternateStack alternateStack;

struct sigaction previousActions[std::size(kGuardedSignals)];
std::once_flag handlersInstalled;

// Below the lowest stack address lies the guard area that a runaway recursion hits.
constexpr std::uintptr_t kStackGuardReach = 1024 * 1024;

std::uint32_t accessViolationCode(const siginfo_t* info) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t low = threadState.stackLow;
  const std::uintptr_t page = 4096;
  if (low != 0 && address < low + page && address + kStackGuardReach >= low) return kExceptionStackOverflow;
  return kExceptionAccessViolation;
}

// The Windows exception code each fault stands for.
std::uint32_t exceptionCodeOf(int signal, const siginfo_t* info) {
  switch (signal) {
    case SIGSEGV: return accessViolationCode(info);
    case SIGBUS:
      return info->si_code == BUS_ADRALN ? 0x80000002   // EXCEPTION_DATATYPE_MISALIGNMENT
                                         : 0xC0000006;  // EXCEPTION_IN_PAGE_ERROR
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;  // EXCEPTION_FLT_INVALID_OPERATION
      }
    case SIGILL:
      return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? 0xC0000096   // privileged instruction
                                                                        : 0xC000001D;  // EXCEPTION_ILLEGAL_INSTRUCTION
    case SIGABRT: return kExceptionAbort;
    default: return 0;
  }
}

std::uintptr_t instructionAddress(const void* context, const siginfo_t* info) {
#if defined(__x86_64__)
  if (context != nullptr)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
#endif
  return reinterpret_cast<std::uintptr_t>(info->si_addr);
}

bool isWriteAccess(const void* context) {
#if defined(__x86_64__)
  // Bit 1 of the page-fault error code: the access was a write.
  if (context != nullptr) return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
  (void)context;
#endif
  return false;
}

void passOn(int signal, siginfo_t* info) {
  for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i)
    if (kGuardedSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  // A fault re-executes the instruction and meets the previous handler; a sent signal has
  // to be sent again.
  if (info->si_code <= 0) raise(signal);
}

// abort() raises SIGABRT on its own thread; one sent by another process (kill -ABRT) is a
// request to end, not a fault of the code that happens to run.
bool raisedBySelf(int signal, const siginfo_t* info) {
  return signal != SIGABRT || (info->si_code == SI_TKILL && info->si_pid == getpid());
}

void onFault(int signal, siginfo_t* info, void* context) {
  GuardFrame* frame = threadState.innermost;
  if (frame == nullptr || !raisedBySelf(signal, info)) {
    passOn(signal, info);
    return;
  }
  FaultRecord& fault = *frame->fault;
  fault.signal = signal;
  fault.signalCode = info->si_code;
  fault.exceptionCode = exceptionCodeOf(signal, info);
  fault.faultAddress = instructionAddress(context, info);
  fault.accessAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
  fault.writeAccess = signal == SIGSEGV && isWriteAccess(context);
  threadState.innermost = frame->outer;
  siglongjmp(frame->jump, 1);
}

void installHandlers() {
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i)
    sigaction(kGuardedSignals[i], &action, &previousActions[i]);
}

void rememberStackBounds() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0)
    threadState.stackLow = reinterpret_cast<std::uintptr_t>(low);
  pthread_attr_destroy(&attributes);
}

void installAlternateStack() {
  const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024);
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, size);
    return;
  }
  alternateStack.memory = memory;
  alternateStack.size = size;
}

}  // namespace

void PrepareFaultGuardThread() {
  if (threadState.prepared) return;
  std::call_once(handlersInstalled, installHandlers);
  rememberStackBounds();
  installAlternateStack();
  threadState.prepared = true;
}

bool RunGuardedCall(void (*fn)(void* context), void* context, FaultRecord& fault) {
  PrepareFaultGuardThread();
  GuardFrame frame;
  frame.fault = &fault;
  frame.outer = threadState.innermost;
  // savemask 1: the jump back restores the signal mask, unblocking the caught signal.
  if (sigsetjmp(frame.jump, 1) != 0) return false;  // the handler has unlinked the frame
  threadState.innermost = &frame;
  try {
    fn(context);
  } catch (abi::__forced_unwind&) {  // thread cancellation must go on unwinding
    threadState.innermost = frame.outer;
    throw;
  } catch (...) {
    // An exception thrown out of guarded code is a fault like any other, as it would be under
    // the structured-exception handling this stands in for; it must not leave this frame
    // linked either, or a later fault would jump into a stack that is gone.
    threadState.innermost = frame.outer;
    fault = FaultRecord{};
    fault.exceptionCode = kExceptionCppThrow;
    return false;
  }
  threadState.innermost = frame.outer;
  return true;
}

const char* GetExceptionCodeName(std::uint32_t code) {
  switch (code) {
    case 0x80000001: return "EXCEPTION_GUARD_PAGE";
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000004: return "EXCEPTION_SINGLE_STEP";
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC0000008: return "EXCEPTION_INVALID_HANDLE";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
    case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
    default: return nullptr;
  }
}

std::size_t FormatExceptionText(const FaultRecord& fault, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  int written;
  if (fault.exceptionCode == kExceptionAccessViolation) {
    written = std::snprintf(buffer, size,
                            "Unhandled exeption. Access violation %s location 0x%" PRIXPTR " by address 0x%" PRIXPTR,
                            fault.writeAccess ? "writing" : "reading", fault.accessAddress, fault.faultAddress);
  } else if (const char* name = GetExceptionCodeName(fault.exceptionCode)) {
    written = std::snprintf(buffer, size, "Unhandled exeption by address 0x%" PRIXPTR ". Exception code: %s",
                            fault.faultAddress, name);
  } else {
    written = std::snprintf(buffer, size, "Unhandled exeption by address 0x%" PRIXPTR ". Exception code: %x",
                            fault.faultAddress, static_cast<unsigned>(fault.exceptionCode));
  }
  if (written < 0) {
    buffer[0] = 0;
    return 0;
  }
  return std::min(static_cast<std::size_t>(written), size - 1);
}

}  // namespace vocilex
