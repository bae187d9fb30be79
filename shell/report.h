// What a run tells the user besides its messages: per table the records written, and each
// element passed over with the reason. Texts are UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qv::shell {

class Report {
public:
    void tableWritten(const std::string& table, std::size_t records);
    void passedOver(const std::string& what);  // one line, naming the element and the reason
    void clear();

    const std::vector<std::pair<std::string, std::size_t>>& tables() const { return tables_; }
    const std::vector<std::string>& skipped() const { return skipped_; }
    bool empty() const { return tables_.empty() && skipped_.empty(); }
    std::string render() const;  // Spanish, one line each

private:
    std::vector<std::pair<std::string, std::size_t>> tables_;
    std::vector<std::string> skipped_;
};

}  // namespace qv::shell
