/*
 * Tests the parser for the identifier tree, a text that starts with FindoTree and then lists
 * nodes, each opened by a line of "@" and its path. A path spells the answers that lead to the
 * node, 0 or 1 at each step, and is empty for the root. A node has a statement followed either by
 * a species line or by a question with two answers. Trees come from TreeWriter or from literal
 * text, and writing a parsed tree and reading it again must give an equal one. The table of errors
 * fixes which problem is reported when a text has several.
 */
#include <gtest/gtest.h>

#include <string>

#include "vale_formats/id_tree.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_test::TreeWriter;

namespace {

using Part = StatementPart;
using Mark = StatementPart::Mark;
using Text = StatementPart::Text;

// Gives null both for a missing node and for a question, so lookups can be chained straight from
// find_node. The pointer leads into the node and lives only as long as the tree.
const NodeBody::Species* species_of(const IdentifierNode* node) {
    return node ? node->body.get<NodeBody::Species>() : nullptr;
}

}  // namespace

TEST(IdentifierTree, ReadsQuestionsAndSpeciesInTextOrder) {
    auto bytes = TreeWriter()
                     .question("", "It has <feathers/x/1> and a beak.", "What does it eat?", {"Seeds", 5001},
                               {"Fish", 5002})
                     .species("0", "It cracks seeds.", "Finch", 41)
                     .species("1", "It dives for fish.", "Kingfisher", 42)
                     .bytes();
    auto tree = IdentifierTree::parse_bytes(bytes);
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    ASSERT_EQ(tree->nodes.size(), 3u);

    const IdentifierNode& root = tree->nodes[0];
    EXPECT_EQ(root.path, "");
    // A mark holds a name, a letter and a number. A small x reads as false and a capital X as
    // true.
    EXPECT_EQ(root.statement,
              (std::vector<Part>{{Text{"It has "}}, {Mark{"feathers", false, 1}}, {Text{" and a beak."}}}));
    const auto* q = root.body.get<NodeBody::Question>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, "What does it eat?");
    EXPECT_EQ(q->answers[0], (Answer{"Seeds", 5001}));
    EXPECT_EQ(q->answers[1], (Answer{"Fish", 5002}));

    // The addresses are compared to show that find_node returns the stored node and not a copy,
    // and that nodes keep the order of the text.
    EXPECT_EQ(&tree->nodes[1], tree->find_node("0"));
    EXPECT_EQ(species_of(tree->find_node("1"))->name, "Kingfisher");
    EXPECT_EQ(species_of(tree->find_node("1"))->object_type, 42u);
    EXPECT_EQ(tree->find_node(""), &root);
    EXPECT_EQ(tree->find_node("01"), nullptr);
    // The "@" introduces a path in the text but is no part of it, so the root is found by the
    // empty path only.
    EXPECT_EQ(tree->find_node("@"), nullptr);

    // What the writer makes of a tree reads back as the same tree.
    EXPECT_EQ(IdentifierTree::parse_bytes(vale_test::write_tree(*tree)), tree);
}

TEST(IdentifierTree, LinesAreTrimmedAndBlankLinesSkipped) {
    // The bytes C2 A0 are a no-break space. Were it not trimmed, the line would not begin with "!"
    // and would be read as text instead of a species. The blanks around the slash are removed from
    // name and number too.
    auto tree = IdentifierTree::parse("\n\n  FindoTree \t\n\n@\n\n  A lone species.  \n\n\xC2\xA0!Red Fox / 12\n\n");
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    ASSERT_EQ(tree->nodes.size(), 1u);
    EXPECT_EQ(tree->nodes[0].statement, (std::vector<Part>{{Text{"A lone species."}}}));
    EXPECT_EQ(*species_of(&tree->nodes[0]), (NodeBody::Species{"Red Fox", 12}));
}

TEST(IdentifierTree, ClassifiesLinesByTheirFirstCharacters) {
    // Digits then a slash make an answer even in prose; a blank before the slash,
    // or a leading slash, make a text line; only the last slash of a species
    // line splits it.
    auto tree = IdentifierTree::parse(TreeWriter()
                                          .line("@")
                                          .line("/starts with a slash, then 3/4")
                                          .line("3 /4 of the way?")
                                          .line("3/4 of the way")
                                          .line("0004294967295/ Last ")
                                          .line("@0")
                                          .line("x")
                                          .line("!Owl/Hawk hybrid / 0012")
                                          .line("@1")
                                          .line("x")
                                          .line("! / 3")
                                          .text());
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    EXPECT_EQ(tree->nodes[0].statement, (std::vector<Part>{{Text{"/starts with a slash, then 3/4"}}}));
    const auto* q = tree->nodes[0].body.get<NodeBody::Question>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text, "3 /4 of the way?");
    EXPECT_EQ(q->answers[0], (Answer{"4 of the way", 3}));
    // Leading zeros are accepted however many there are: the limit applies to the value, here the
    // largest that fits 32 bits, not to the count of digits.
    EXPECT_EQ(q->answers[1], (Answer{"Last", 4294967295u}));
    EXPECT_EQ(*species_of(&tree->nodes[1]), (NodeBody::Species{"Owl/Hawk hybrid", 12}));
    // A species may have an empty name but not an empty number, which is refused in the table of
    // errors below.
    EXPECT_EQ(*species_of(&tree->nodes[2]), (NodeBody::Species{"", 3}));
}

TEST(IdentifierTree, CutsStatementsIntoTextAndMarks) {
    struct Case {
        const char* statement;
        std::vector<Part> parts;
    };
    // A mark is split from the right, so "<a/b/x/07>" has the name "a/b", the letter x and the
    // number 7. One slash after the number is allowed. Names keep their blanks, unlike those of
    // species lines, and no empty text part is made between neighbouring marks or at either end of
    // a statement.
    const Case cases[] = {
        {"A bird with <wings/x/2> and a <tail/X/0/> of note",
         {{Text{"A bird with "}},
          {Mark{"wings", false, 2}},
          {Text{" and a "}},
          {Mark{"tail", true, 0}},
          {Text{" of note"}}}},
        {"<a/b/x/07><c/X/4294967295>", {{Mark{"a/b", false, 7}}, {Mark{"c", true, 4294967295u}}}},
        {"<only/x/1>", {{Mark{"only", false, 1}}}},
        {"no marks at all", {{Text{"no marks at all"}}}},
        {"<not trimmed /x/3> end", {{Mark{"not trimmed ", false, 3}}, {Text{" end"}}}},
    };
    for (const auto& c : cases) {
        // A single species at the root is the smallest valid tree, so just the statement varies.
        auto tree = IdentifierTree::parse(TreeWriter().species("", c.statement, "Fox", 1).text());
        ASSERT_TRUE(tree.has_value()) << c.statement << ": " << tree.error().message();
        EXPECT_EQ(tree->nodes[0].statement, c.parts) << c.statement;
    }
}

TEST(IdentifierTree, KeepsNodesThatNoAnswerReaches) {
    // Node 11 has no parent 1, and that is no error. A species is refused only when a direct
    // child, such as @0 under the root, exists. The type 70000 also shows that the number is not
    // limited to 16 bits.
    auto tree = IdentifierTree::parse(
        TreeWriter().species("", "Root.", "Fox", 1).species("11", "Stray.", "Stray", 70000).text());
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    ASSERT_EQ(tree->nodes.size(), 2u);
    EXPECT_EQ(species_of(tree->find_node("11"))->object_type, 70000u);
    EXPECT_EQ(tree->find_node("1"), nullptr);
}

TEST(IdentifierTree, ReportsTheFirstProblem) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const std::string H = "FindoTree\n";
    // One reason covers every wrong sequence of lines in a node, whether a line is missing, extra
    // or out of order.
    const std::string SHAPE = "expected a statement, then a species line or a question and two answers";
    // The checks run in stages. Lines are classified first, so an overlong number before a slash
    // is an error and does not turn into text. A node is judged when the next node line or the end
    // of the text closes it, its statement before its shape. Missing roots, duplicates and
    // children come last: the text with @0 twice reports the duplicate even though its root is a
    // species with a child, while an unclosed "<" in the first @0 is reported ahead of a
    // duplicate.
    const Case cases[] = {
        // Whole-text errors.
        {"", "empty"},
        {"\n \t\n\n", "empty"},
        {H, "no root node @"},
        {H + "@0\nA\n!Fox/1\n@1\nB\n!Cat/2\n", "no root node @"},
        {H + "@\nA\n!Fox/1\n@0\nB\n!Cat/2\n@0\nC\n!Dog/3\n", "node @0 given twice"},
        {H + "@\nA\n!Fox/1\n@0\nB\n!Cat/2\n", "species @ has a child @0"},
        {H + "@\nA\nQ?\n1/a\n2/b\n@1\nB\n!Cat/2\n", "question @ has no @0"},
        {H + "@\nA\nQ?\n1/a\n2/b\n@0\nB\n!Cat/2\n", "question @ has no @1"},
        // Errors of single lines; blank lines count.
        {"\n\nfindotree\n", "line 3: expected FindoTree, found findotree"},
        {"@\n", "line 1: expected FindoTree, found @"},
        {H + "\n@01a\n", "line 3: malformed node path @01a"},
        {H + "@ 0\n", "line 2: malformed node path @ 0"},
        {H + "hello\n@\n", "line 2: text before the first node: hello"},
        {H + "@\nA\n!Fox\n", "line 4: species line without /: !Fox"},
        {H + "@\nA\n!Fox/\n", "line 4: expected a number, found "},
        {H + "@\nA\n!Fox/+1\n", "line 4: expected a number, found +1"},
        {H + "@\nA\n!Fox/1 2\n", "line 4: expected a number, found 1 2"},
        {H + "@\nA\n!Fox/4294967296\n", "line 4: 4294967296: number too large to fit in target type"},
        {H + "@\nA\nQ?\n99999999999/a\n", "line 5: 99999999999: number too large to fit in target type"},
        // Errors of a node, reported on its node line.
        {H + "\n@\nA <b\n!Fox/1\n", "line 3: node @: unclosed < in A <b"},
        {H + "@\nA > b\n!Fox/1\n", "line 2: node @: unmatched > in A > b"},
        {H + "@\n<a/x/1> >\n!Fox/1\n", "line 2: node @: unmatched > in <a/x/1> >"},
        {H + "@\nA <b/y/1>\n!Fox/1\n", "line 2: node @: malformed mark <b/y/1>"},
        {H + "@\nA </x/1>\n!Fox/1\n", "line 2: node @: malformed mark </x/1>"},
        {H + "@\nA <b/1>\n!Fox/1\n", "line 2: node @: malformed mark <b/1>"},
        {H + "@\nA <b/xx/1>\n!Fox/1\n", "line 2: node @: malformed mark <b/xx/1>"},
        {H + "@\nA <b</x/1>\n!Fox/1\n", "line 2: node @: malformed mark <b</x/1>"},
        {H + "@\nA <>\n!Fox/1\n", "line 2: node @: malformed mark <>"},
        {H + "@\nA <b/x/ 1>\n!Fox/1\n", "line 2: node @: malformed mark <b/x/ 1>: expected a number, found  1"},
        {H + "@\nA <b/x//>\n!Fox/1\n", "line 2: node @: malformed mark <b/x//>: expected a number, found "},
        {H + "@\nA <b/X/4294967296>\n!Fox/1\n",
         "line 2: node @: malformed mark <b/X/4294967296>: 4294967296: number too large to fit in target type"},
        {H + "@\n", "line 2: node @: " + SHAPE},
        {H + "@\n!Fox/1\n", "line 2: node @: " + SHAPE},
        {H + "@\n1/a\nA\n!Fox/1\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\n!Fox/1\nmore\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\n!Fox/1\n!Cat/2\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\nQ?\n!Fox/1\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\nQ?\n1/a\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\nQ?\n1/a\n2/b\n3/c\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\nQ?\nR?\n1/a\n2/b\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\n1/a\n2/b\n", "line 2: node @: " + SHAPE},
        {H + "@\nA\n!Fox/1\n@10\n", "line 5: node @10: " + SHAPE},
        // A malformed node line comes before the error of the node it would close;
        // a line error inside a node before the node's own; the statement before the shape.
        {H + "@\nA <b\n@2\n", "line 4: malformed node path @2"},
        {H + "@\nA <b\n!Fox\n", "line 4: species line without /: !Fox"},
        {H + "@\nA <b\n", "line 2: node @: unclosed < in A <b"},
        {H + "@\nA\n!Fox/1\n@0\nB <\n@0\nC\n!Dog/3\n", "line 5: node @0: unclosed < in B <"},
    };
    for (const auto& c : cases) {
        auto tree = IdentifierTree::parse(c.text);
        ASSERT_FALSE(tree.has_value()) << c.text;
        // A malformed text has to give the Invalid kind, even where it simply ends too early.
        EXPECT_NE(tree.error().get<FormatError::Invalid>(), nullptr) << c.text;
        EXPECT_EQ(tree.error().message(), "identifier tree: " + c.reason) << c.text;
    }
}

// The literal is broken after \xE9 because a hex escape takes in every hex digit that follows, and
// the "ca" of "casseau" would become part of it. The text must be decoded before it is split into
// marks and names, so the results are compared as UTF-8.
TEST(IdentifierTree, DecodesWindows1252AndLineEndsFirst) {
    // "Bécasseau" and a curly-quoted statement, with CR LF line ends.
    const std::string raw =
        "FindoTree\r\n@\r\n\x93Long bill\x94\r\n!B\xE9" "casseau/123\r\n";
    // The view borrows the string's memory, and the string outlives the call.
    auto tree = IdentifierTree::parse_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    EXPECT_EQ(tree->nodes[0].statement, (std::vector<Part>{{Text{"\u201CLong bill\u201D"}}}));
    EXPECT_EQ(*species_of(&tree->nodes[0]), (NodeBody::Species{"B\u00E9casseau", 123}));
    // The writer has to encode to Windows-1252 again, or the accent and the quotes would not
    // survive the second reading.
    EXPECT_EQ(IdentifierTree::parse_bytes(vale_test::write_tree(*tree)), tree);
}
