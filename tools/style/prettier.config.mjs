// Prettier's settings for the house's JavaScript, as it has been written:
// double quotes, semicolons, lines of up to 120 columns; the editors' files
// and the language server's protocol test keep their single quotes. The
// patterns start from this folder, as Prettier reads them.
export default {
  printWidth: 120,
  overrides: [
    {
      files: ["../../editors/**/*.js", "../../tests/lsp/**/*.js"],
      options: { singleQuote: true },
    },
  ],
};
