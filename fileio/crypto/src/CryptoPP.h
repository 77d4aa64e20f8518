#pragma once

// The Crypto++ parts this library uses. Linked in from the static archive (TREV_CRYPTOPP_HIDDEN), they
// stay inside the library: what their templates emit here is hidden too, so no other library resolves
// it and the loader has nothing of Crypto++ to look up at start-up.

#include <cstddef>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#if TREV_CRYPTOPP_HIDDEN
#pragma GCC visibility push(hidden)
#endif
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/aes.h>
#include <crypto++/md5.h>
#include <crypto++/base64.h>
#include <crypto++/dsa.h>
#include <crypto++/filters.h>
#include <crypto++/queue.h>
#include <crypto++/sha.h>
#include <crypto++/gcm.h>
#include <crypto++/osrng.h>
#if TREV_CRYPTOPP_HIDDEN
#pragma GCC visibility pop
#define TREV_CRYPTOPP_LOCAL __attribute__((visibility("hidden")))
#else
#define TREV_CRYPTOPP_LOCAL
#endif
