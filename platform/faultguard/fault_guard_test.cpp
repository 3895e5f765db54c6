/*
 * Raises genuine faults inside guarded calls and checks the record and the text that come back.
 * Small helper functions each cause one kind of fault, and textOf formats the result the way a
 * caller would. Tests where the process is expected to die use death tests, which run the
 * statement in a child process, so the test program itself survives.
 */
#include "platform/faultguard/fault_guard.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace vocilex {
namespace {

// Real faults, built without the sanitizers so that the hardware raises them.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

// Addresses the compiler cannot see, so that it keeps the accesses as written.
volatile std::uintptr_t nullAddress = 0;
// Not zero, so the expected text can show that the accessed address is really reported (location
// 0x10).
volatile std::uintptr_t lowAddress = 0x10;

FAULTING void readNull() {
  volatile int* address = reinterpret_cast<volatile int*>(nullAddress);
  (void)*address;
}

FAULTING void writeLowAddress() {
  volatile int* address = reinterpret_cast<volatile int*>(lowAddress);
  *address = 1;
}

// The volatile divisor hides the zero from the compiler, so the division happens at run time,
// where x86 raises SIGFPE for it.
FAULTING void divideByZero() {
  volatile int divisor = 0;
  volatile int result = 7 / divisor;
  (void)result;
}

FAULTING void illegalInstruction() { __builtin_trap(); }

// Volatile, so the compiler cannot prove the recursion endless. Depth counts up from 0 and the
// stack runs out long before it could equal -1.
volatile int neverReached = -1;

// The addition after the call needs this frame's array, so the recursion cannot become a loop.
// Each level uses at least 512 bytes, so a 256 KiB stack is gone within 512 levels, in steps small
// enough to land in the guard area just below it.
FAULTING int recurseForever(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == neverReached) return 0;
  return recurseForever(depth + 1) + frame[0];
}

void overflowStack() { (void)recurseForever(0); }

void callAbort() { std::abort(); }

std::string textOf(const FaultRecord& fault) {
  char text[321];
  FormatExceptionText(fault, text, sizeof text);
  return text;
}

// A call that returns normally leaves the record untouched, so signal keeps its default of 0.
TEST(FaultGuard, CompletedCallLeavesNoFault) {
  FaultRecord fault;
  int calls = 0;
  EXPECT_TRUE(RunGuarded([&] { ++calls; }, fault));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fault.signal, 0);
}

TEST(FaultGuard, EachFaultComesBackAsItsException) {
  const struct {
    void (*fault)();
    int signal;
    const char* textStart;
  } cases[] = {
      {readNull, SIGSEGV, "Unhandled exeption. Access violation reading location 0x0 by address 0x"},
      {writeLowAddress, SIGSEGV, "Unhandled exeption. Access violation writing location 0x10 by address 0x"},
      {divideByZero, SIGFPE, "Unhandled exeption by address 0x"},
      {illegalInstruction, SIGILL, "Unhandled exeption by address 0x"},
      {callAbort, SIGABRT, "Unhandled exeption by address 0x"},
  };
  // Null where the text carries no name: access violations use their own wording, and the abort
  // code has no entry in GetExceptionCodeName, so it is printed in hex.
  const char* names[] = {nullptr, nullptr, "EXCEPTION_INT_DIVIDE_BY_ZERO", "EXCEPTION_ILLEGAL_INSTRUCTION", nullptr};
  // Twice round: a caught signal must not stay blocked for the next guard.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      FaultRecord fault;
      EXPECT_FALSE(RunGuarded(cases[i].fault, fault)) << i;
      EXPECT_EQ(fault.signal, cases[i].signal) << i;
      const std::string text = textOf(fault);
      // rfind from position 0 can match only at the start, so this is a prefix test; the address
      // that follows varies from run to run.
      EXPECT_EQ(text.rfind(cases[i].textStart, 0), 0u) << text;
      // readNull touches address 0, so a non-zero value here shows that the instruction's address
      // was recorded and not the accessed one.
      EXPECT_NE(fault.faultAddress, 0u) << i;
      if (names[i] != nullptr) {
        EXPECT_NE(text.find(std::string(". Exception code: ") + names[i]), std::string::npos) << text;
      }
    }
  }
}

// Thread entry point; result is the std::string owned by the test, which reads it only after the
// join.
void* overflowOnSmallStack(void* result) {
  FaultRecord fault;
  const bool completed = RunGuarded(overflowStack, fault);
  *static_cast<std::string*>(result) = completed ? "completed" : textOf(fault);
  return nullptr;
}

// The handler could not run on the exhausted stack, so getting a record back at all depends on the
// alternate one. The small stack size also keeps the recursion short.
TEST(FaultGuard, StackOverflowIsCaughtOnTheAlternateStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  std::string result;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, overflowOnSmallStack, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_NE(result.find("Exception code: EXCEPTION_STACK_OVERFLOW"), std::string::npos) << result;
}

// The handler makes the outer guard the innermost again before it jumps back, so the division that
// follows lands in outerFault. The flags start with the opposite of their expected values, so an
// assignment that never ran would show.
TEST(FaultGuard, InnermostGuardCatchesAndOuterGoesOn) {
  FaultRecord outerFault;
  FaultRecord innerFault;
  bool innerCompleted = true;
  bool afterInner = false;
  const bool outerCompleted = RunGuarded(
      [&] {
        innerCompleted = RunGuarded(readNull, innerFault);
        afterInner = true;
        divideByZero();
      },
      outerFault);
  EXPECT_FALSE(innerCompleted);
  EXPECT_TRUE(afterInner);
  EXPECT_EQ(innerFault.signal, SIGSEGV);
  EXPECT_FALSE(outerCompleted);
  EXPECT_EQ(outerFault.signal, SIGFPE);
}

// A thrown exception is caught like a fault and leaves the guard chain intact behind it.
TEST(FaultGuard, AnExceptionLeavingGuardedCodeIsCaughtAsAFault) {
  FaultRecord outerFault;
  FaultRecord innerFault;
  bool innerCompleted = true;
  const bool outerCompleted = RunGuarded(
      [&] {
        // No signal is involved here: the catch block resets the record and sets only the
        // exception code, hence signal 0 and address 0x0. The readNull after it proves that the
        // outer guard is linked again.
        innerCompleted = RunGuarded([] { throw std::runtime_error("plug-in"); }, innerFault);
        readNull();
      },
      outerFault);
  EXPECT_FALSE(innerCompleted);
  EXPECT_EQ(innerFault.signal, 0);
  EXPECT_EQ(textOf(innerFault), "Unhandled exeption by address 0x0. Exception code: e06d7363");
  EXPECT_FALSE(outerCompleted);
  EXPECT_EQ(outerFault.signal, SIGSEGV);

  // With no guard left on the thread, a later fault in a fresh guard is still its own.
  FaultRecord later;
  EXPECT_FALSE(RunGuarded(divideByZero, later));
  EXPECT_EQ(later.signal, SIGFPE);
}

// The guard chain is thread-local, so a fault on the worker jumps back within the worker. This
// thread reads the results only after the join.
TEST(FaultGuard, GuardsEveryThreadOnItsOwn) {
  FaultRecord fault;
  bool completed = true;
  std::thread worker([&] { completed = RunGuarded(illegalInstruction, fault); });
  worker.join();
  EXPECT_FALSE(completed);
  EXPECT_EQ(fault.signal, SIGILL);
}

// The handlers are installed first, so this tests how they pass a fault on, not the behaviour of a
// process without them. The empty pattern accepts any output.
TEST(FaultGuardDeathTest, FaultOutsideEveryGuardStillKills) {
  PrepareFaultGuardThread();
  EXPECT_DEATH(readNull(), "");
  EXPECT_DEATH(callAbort(), "");
}

// Another process's SIGABRT is no fault of the guarded code: it ends the process as before.
TEST(FaultGuardDeathTest, AnAbortSentFromOutsideIsNotCaught) {
  // kill() marks the signal SI_USER, not the SI_TKILL that abort() produces, so it looks like an
  // outside sender even from the same process. _exit(0) is reached only if the guard caught it,
  // and the exit check then fails.
  EXPECT_EXIT(
      {
        FaultRecord fault;
        RunGuarded([] { ::kill(::getpid(), SIGABRT); }, fault);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "");
}

TEST(ExceptionText, UnnamedCodesInHexAndCutToTheBuffer) {
  FaultRecord fault;
  fault.faultAddress = 0x401A2B;
  fault.exceptionCode = 0xC0000096;
  EXPECT_EQ(textOf(fault), "Unhandled exeption by address 0x401A2B. Exception code: c0000096");
  fault.exceptionCode = 0x80000003;
  EXPECT_EQ(textOf(fault), "Unhandled exeption by address 0x401A2B. Exception code: 80000003");
  EXPECT_EQ(GetExceptionCodeName(0x80000003), nullptr);
  EXPECT_STREQ(GetExceptionCodeName(0xC0000094), "EXCEPTION_INT_DIVIDE_BY_ZERO");

  // Room for 19 characters and the closing zero. The x filling shows that the zero is really
  // written, and the return value is the stored length, not the full length snprintf reports.
  char small[20];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(FormatExceptionText(fault, small, sizeof small), 19u);
  EXPECT_STREQ(small, "Unhandled exeption ");
}

}  // namespace
}  // namespace vocilex
