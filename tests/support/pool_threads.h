// Qt paints large areas and converts large images on its global thread pool.
// The pool lets its threads go when the application object ends, and a thread
// still winding down while the process exits holds its last allocation where
// the sanitizer's leak check cannot see it: now and then a leak report that is
// not ours. Ending the pool's threads while the application is still whole,
// and waiting until they have left the process, closes that window.
#pragma once

#include <QThreadPool>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace klv::test {

inline void EndQtPoolThreads() {
    QThreadPool::globalInstance()->waitForDone();
    auto pooledThreads = [] {
        int n = 0;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            n += name == "Thread (pooled)";
        }
        return n;
    };
    // A second at most: the threads have nothing left to do but leave.
    for (int i = 0; i < 1000 && pooledThreads() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace klv::test
