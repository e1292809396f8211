#include "apps/desktop/main/startup_thread.h"

#include <pthread.h>

#include <cstring>

namespace tarvek::app {
namespace {

void* run_body(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
}

}  // namespace

core::Result<void, std::string> run_on_startup_thread(const std::string& name, std::size_t stack_bytes,
                                                      std::function<void()> body) {
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes); error != 0) {
        return core::make_unexpected(std::string(std::strerror(error)));
    }
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, run_body, &body);
    pthread_attr_destroy(&attributes);
    if (error != 0) return core::make_unexpected(std::string(std::strerror(error)));
    pthread_setname_np(thread, name.substr(0, 15).c_str());  // only a label for debuggers
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace tarvek::app
