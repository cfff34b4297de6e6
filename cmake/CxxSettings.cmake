# The language settings that every CMake project in this repository shares: the
# game, the fuzz targets and the two asset generators. A project may name its
# default build type in ZORBLAX_DEFAULT_BUILD_TYPE before including this.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT ZORBLAX_DEFAULT_BUILD_TYPE)
  set(ZORBLAX_DEFAULT_BUILD_TYPE RelWithDebInfo)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE ${ZORBLAX_DEFAULT_BUILD_TYPE})
endif()
