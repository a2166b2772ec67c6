#pragma once
// The decoder's own process, once it has loaded what decoding needs: from
// then on no call of it opens a file, makes or reaches an address, starts a
// program or touches another process, however a picture names one.

namespace zelk::pictures {

// Whether the lock holds; it cannot be undone.
bool lockDown();

}  // namespace zelk::pictures
