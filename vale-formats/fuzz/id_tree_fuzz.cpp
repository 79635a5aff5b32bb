// Species-identification trees from any bytes: an accepted tree has its root,
// unique paths of 0 and 1, both children of every question and none of any
// species, and never an empty piece of statement.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/id_tree.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

namespace {

void check_tree(const IdentifierTree& tree) {
    require(tree.find_node("") != nullptr);
    for (const auto& node : tree.nodes) {
        require(node.path.find_first_not_of("01") == std::string::npos);
        require(tree.find_node(node.path) == &node);
        require(!node.statement.empty());
        for (const auto& part : node.statement) {
            if (const auto* t = part.get<StatementPart::Text>()) require(!t->text.empty());
            if (const auto* m = part.get<StatementPart::Mark>()) require(!m->text.empty() && m->text.find('<') == std::string::npos);
        }
        const bool species = node.body.get<NodeBody::Species>() != nullptr;
        for (char digit : {'0', '1'}) require((tree.find_node(node.path + digit) != nullptr) != species);
    }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    auto tree = TreeWriter()
                    .question("", "It has <feathers/x/1> and a <tail/X/0/>.", "What does it eat?", {"Seeds", 5001},
                              {"Fish", 5002})
                    .species("0", "It cracks seeds.", "Finch", 41)
                    .question("1", "It <dives/x/2> for fish.", "Where?", {"Rivers", 7}, {"Sea", 8})
                    .species("10", "Blue.", "King/fisher", 42)
                    .species("11", "Grey.", "Heron", 43)
                    .species("0110", "Stray.", "Stray", 70000);
    // The sample game's trees, one per category of species.
    auto seeds = vale_fuzz::sample_resources(ResourceType::CallText, 14000, 14999, 8);
    seeds.push_back(tree.bytes());
    seeds.push_back(tree.bytes(LineEnd::Lf));
    seeds.push_back(TreeWriter().species("", "Alone.", "Fox", 1).bytes());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a resource, and as text that never went through the decoder.
    for (auto tree : {IdentifierTree::parse_bytes(vale_fuzz::bytes(data, size)),
                      IdentifierTree::parse(vale_fuzz::text(data, size))}) {
        if (tree) check_tree(*tree);
        else vale_fuzz::check_error(tree.error());
    }
    return 0;
}
