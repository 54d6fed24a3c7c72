# AddressSanitizer and UndefinedBehaviorSanitizer for every C and C++ object and every
# link (g++ with lib32asan and lib32ubsan). Any report ends the process, so a test that
# provokes one fails. -O1: the tests run twice as fast as at -O0, which would only save
# half of a build that is paid once; -g1 (line tables) is all a report's stack needs and
# compiles a third faster than -g.
# Float division by zero and float-to-int overflow stay off (g++ leaves them out of
# "undefined"): the x87 unit defines them, and the calculator relies on it.
set(KVTF_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${KVTF_SANITIZER_FLAGS};-O1;-g1>")
add_link_options(${KVTF_SANITIZER_FLAGS})
