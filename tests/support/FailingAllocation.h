#pragma once

// A program linked with this library has its global operator new and delete replaced for the
// whole process, so that a test can make allocations fail as they fail when the memory is gone:
// the throwing forms throw OutOfMemory and the nothrow forms return null.

#include <cstddef>
#include <new>

namespace frostelle::test {

// What an armed allocation throws: a bad_alloc with a message of its own, so that a test can
// tell the failure it made from any other and see it shown.
struct OutOfMemory : std::bad_alloc {
    const char* what() const noexcept override;
};

// Whose allocations fail: those of the thread that armed them or those of every other one.
enum class FailingOn { thisThread, otherThreads };

// All of the allocations asked for, or only the first (after which the arming is spent).
enum class Failures { all, onlyTheFirst };

// For its scope, the allocations on the threads chosen of at least `smallest` bytes fail. One at
// a time: an arming must not be made while another lives.
class AllocationsFail {
public:
    explicit AllocationsFail(
        FailingOn threads, std::size_t smallest = 0, Failures failures = Failures::all);
    ~AllocationsFail();
    // How many allocations have failed since it was armed, so that a test can see that the
    // failures it meant to cause came about.
    std::size_t failed() const;
    AllocationsFail(const AllocationsFail&) = delete;
    AllocationsFail& operator=(const AllocationsFail&) = delete;
};

} // namespace frostelle::test
