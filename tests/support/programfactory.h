#pragma once

#include <QString>

class BlocksLibrary;
class CodeBlock;
class CodeField;

// Blocks as the canvas makes them, for programs put together by hand. Link
// them with the block's own operations (linkAfter, placeInSlot).
namespace ProgramParts {

// A canvas copy of the palette entry of the tab with exactly this signature;
// null when the tab has no such entry.
CodeBlock *copyOf(BlocksLibrary &library, int tab, const QString &signature);
// A copy of the index-th entry of the tab (bars included).
CodeBlock *copyAt(BlocksLibrary &library, int tab, int index);
// Text typed into the empty slot index of holder; returns holder.
CodeBlock *typeIn(CodeBlock *holder, int index, const QString &text);

} // namespace ProgramParts

// Builds block programs shaped like real flight scripts on a canvas: a main
// chain below the Start block where about one block in ten is an if, if-else
// or while with three to five statements inside (nested up to three levels),
// statements with typed numbers and some nested value blocks, a few variables
// and one user function with a short body. The program is the same for the
// same size every time.
class ProgramFactory
{
public:
    explicit ProgramFactory(CodeField *field);

    // Replaces the canvas content by a program of about chainBlocks blocks in
    // chains (bars counted, slot contents not); returns the exact count.
    int buildFlightScript(int chainBlocks);

    // Replaces the canvas content by one chain below the Start block of
    // exactly chainBlocks blocks, plain statements only (half of them with
    // one typed number), with no variables or functions.
    int buildPlainChain(int chainBlocks);

    // Blocks linked through next from every chain head on the canvas.
    static int countChainBlocks(CodeField *field);

private:
    void clearCanvas();
    void addVariables();
    CodeBlock *addUserFunction(int bodyStatements);
    CodeBlock *appendStatement(CodeBlock *anchor);
    CodeBlock *appendCompound(CodeBlock *anchor, int depth, int &budget);
    CodeBlock *condition();
    CodeBlock *paletteCopy(int tab, const char *signature);
    CodeBlock *variableBlock(int index);
    int nextRandom(int bound);

    CodeField *field;
    CodeBlock *callEntry = nullptr;
    unsigned int seed = 12345u;
};
