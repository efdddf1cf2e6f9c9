/*
 * Keeps one process-wide handler in a function-local static; with none set, reaching a work point
 * does nothing.
 */
#include "project/util/WorkPoint.h"

namespace
{

WorkPointHandler& handler()
{
    static WorkPointHandler current;
    return current;
}

} // namespace

void SetWorkPointHandler(WorkPointHandler handler)
{
    ::handler() = std::move(handler);
}

void PassWorkPoint(const char* point)
{
    if (handler())
        handler()(point);
}
