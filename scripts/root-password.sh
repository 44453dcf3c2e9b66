# The root password of the throwaway servers that db.sh and cluster.sh start
# (the sandbox's, the tests', the benchmarks'), written here alone: the
# scripts source this file, CMake reads the line below for the C++ tests and
# benchmarks (TELU_TEST_ROOT_PASSWORD), and the Python ones read it from here
# or from the environment their shell script exports.
TELU_ROOT_PASSWORD=qlomtx
