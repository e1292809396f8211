#pragma once
// The app layer's one result type: a value, or the error text the user sees.

#include <string>

#include "core/result.h"

namespace tarvek::backend {

template <class T>
using AppResult = core::Result<T, std::string>;

}  // namespace tarvek::backend
