#pragma once

#include <curl/curl.h>

// libcurl's global state, set up once for the process; false when that failed.
inline bool EnsureCurl()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}
