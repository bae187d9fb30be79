/*
 * Hands the arguments and the standard streams to runTableTool, returning its status.
 */
#include <iostream>

#include "base/platform.h"
#include "tools/table_tool.h"

int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    return qv::tools::runTableTool(qv::base::programArguments(argc, argv), std::cout, std::cerr);
}
