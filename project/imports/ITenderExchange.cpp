/*
 * Holds the process-wide exchange pointer, null at first, which the getter reads and the installer
 * swaps.
 */
#include "project/imports/ITenderExchange.h"

#include <utility>

namespace
{

ITenderExchange*& installed()
{
    static ITenderExchange* exchange = nullptr;
    return exchange;
}

} // namespace

ITenderExchange* tenderExchange()
{
    return installed();
}

ITenderExchange* installTenderExchange(ITenderExchange* exchange)
{
    return std::exchange(installed(), exchange);
}
