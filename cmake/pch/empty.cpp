// The source the precompiled headers are made with (cmake/precompiled.cmake).
