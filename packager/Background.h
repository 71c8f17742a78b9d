#pragma once

#include <exception>
#include <thread>

namespace xq {

// Runs work on a second thread until Join, which hands on what it threw.
// Joined on every way out, so an exception on the calling thread never
// leaves a running thread behind.
class Background {
public:
    template <typename Work>
    explicit Background(Work work)
        : thread_([this, work] {
              try {
                  work();
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    void Join() {
        thread_.join();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace xq
