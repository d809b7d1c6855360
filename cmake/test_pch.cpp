// The precompiled header the tests share is built with this file (see the top CMakeLists.txt).
