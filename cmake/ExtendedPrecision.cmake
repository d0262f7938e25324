# The signal chain computes in the 80-bit x87 format. Where long double is
# something else (64-bit on MSVC and most ARM targets, 128-bit quad on some),
# the program still builds; say which precision this build really has.
include(CheckCXXSourceRuns)
set(_probe "${CMAKE_BINARY_DIR}/extended_probe.cpp")
file(WRITE "${_probe}" "#include <cfloat>\n#include <cstdio>\nint main(){std::printf(\"%d\", LDBL_MANT_DIG);}\n")
try_run(_run_result _compile_result "${CMAKE_BINARY_DIR}/extended_probe" "${_probe}"
        RUN_OUTPUT_VARIABLE VENNO_LDBL_MANT_DIG)
if(NOT _compile_result OR NOT _run_result EQUAL 0)
  message(STATUS "Extended precision: unknown (cross-compiling?)")
elseif(VENNO_LDBL_MANT_DIG EQUAL 64)
  message(STATUS "Extended precision: 80-bit x87 long double (64-bit mantissa)")
else()
  message(WARNING "Extended precision: long double has a ${VENNO_LDBL_MANT_DIG}-bit mantissa here, "
                  "not the 64 bits of the 80-bit format; results will differ in the last digits.")
endif()
