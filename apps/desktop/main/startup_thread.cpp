#include "apps/desktop/main/startup_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>
#include <utility>

namespace tarvek::app {
namespace {

struct StartupWork {
    std::string name;
    std::function<void()> body;
};

void* run_body(void* argument) {
    auto* work = static_cast<StartupWork*>(argument);
    // The thread names itself, so the label is in place before any of the body runs.
    pthread_setname_np(pthread_self(), work->name.c_str());  // only a label for debuggers
    work->body();
    return nullptr;
}

}  // namespace

backend::AppResult<void> run_on_startup_thread(const std::string& name, std::size_t stack_bytes,
                                               std::function<void()> body) {
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes); error != 0) {
        return core::make_unexpected(std::string(std::strerror(error)));
    }
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    StartupWork work{name.substr(0, 15), std::move(body)};
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, run_body, &work);
    pthread_attr_destroy(&attributes);
    if (error != 0) return core::make_unexpected(std::string(std::strerror(error)));
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace tarvek::app
