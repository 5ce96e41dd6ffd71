#pragma once
// A form's show, close-query and destroy events as replaceable handlers. A component that
// hooks one keeps the handler it finds there and calls it from its own, so the last one
// attached runs outermost.

#include <functional>

struct TFormEvents {
    std::function<void()> OnShow;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnDestroy;
};
