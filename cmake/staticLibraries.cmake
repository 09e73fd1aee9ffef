# Read by CMake after its platform defaults (see aarch64-linux-gnu.cmake):
# static executables can only link static archives.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
