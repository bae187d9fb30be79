#include <iostream>

#include "tools/table_tool.h"

int main(int argc, char** argv) {
    return qv::tools::runTableTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
