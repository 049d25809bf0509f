;;; zevarev-mode.el --- ZEVAREV robot programs and dodar's diagnostics  -*- lexical-binding: t -*-

;;; Commentary:

;; A major mode for ZEVAREV robot programs (.kog files): highlighting of
;; keywords, the builtin operations, state names, booleans and comments,
;; comment commands, and `M-x compile' running dodar on the current file.
;;
;; It also teaches `compilation-mode' dodar's diagnostics, a header line
;; "FILE:LINE:COLUMN: error:" followed by indented message lines, so that
;; `next-error' jumps to each problem.  dodar counts a tab up to the next
;; multiple of 8 plus one, as Emacs's screen columns do with `tab-width' 8.
;;
;; Install: put this file on `load-path' and add (require 'zevarev-mode).

;;; Code:

(require 'compile)

(defgroup zevarev nil
  "ZEVAREV robot programs, compiled by dodar."
  :group 'languages)

(defcustom zevarev-dodar-command "dodar"
  "The dodar program that `M-x compile' runs on a ZEVAREV file."
  :type 'string)

(defconst zevarev-builtin-operations
  '("move_left" "move_right" "pick_up_left" "pick_up_right"
    "put_down_left" "put_down_right" "if_empty_left" "if_empty_right"
    "if_tilt_left" "if_tilt_right" "remember" "recall" "trace")
  "The builtin robot operations.")

(defconst zevarev--name "\\(\\(?:\\sw\\|\\s_\\)+\\)"
  "A name: letters, digits and underscores.")

(defconst zevarev-font-lock-keywords
  `(;; Keywords are valid names too, so the word after "state" or "call"
    ;; is a name whatever it is.
    (,(concat "\\_<\\(state\\)\\_>[ \t\n]*" zevarev--name)
     (1 font-lock-keyword-face) (2 font-lock-function-name-face))
    (,(concat "\\_<\\(call\\)\\_>[ \t\n]*"
              "\\(?:\\(" (regexp-opt zevarev-builtin-operations) "\\)\\_>"
              "\\|" zevarev--name "\\)")
     (1 font-lock-keyword-face)
     (2 font-lock-builtin-face nil t)
     (3 font-lock-function-name-face nil t))
    (,(regexp-opt '("then" "else" "return") 'symbols) . font-lock-keyword-face)
    (,(regexp-opt '("true" "false") 'symbols) . font-lock-constant-face))
  "Highlighting of ZEVAREV programs.")

(defvar zevarev-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; "//" to the end of the line and "/* ... */", which does not nest.
    (modify-syntax-entry ?/ ". 124b" table)
    (modify-syntax-entry ?* ". 23" table)
    (modify-syntax-entry ?\n "> b" table)
    (modify-syntax-entry ?_ "_" table)
    (modify-syntax-entry ?{ "(}" table)
    (modify-syntax-entry ?} "){" table)
    (modify-syntax-entry ?\; "." table)
    table)
  "Syntax table of ZEVAREV programs.")

;;;###autoload
(define-derived-mode zevarev-mode prog-mode "ZEVAREV"
  "Major mode for ZEVAREV robot programs."
  (setq-local font-lock-defaults '(zevarev-font-lock-keywords))
  (setq-local comment-start "// ")
  (setq-local comment-end "")
  (setq-local comment-start-skip "\\(?://+\\|/\\*+\\)[ \t]*")
  (when buffer-file-name
    (setq-local compile-command
                (concat zevarev-dodar-command " "
                        (shell-quote-argument
                         (file-name-nondirectory buffer-file-name))))))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.kog\\'" . zevarev-mode))

;; The header of a diagnostic; the message lines after it need no entry.
(add-to-list 'compilation-error-regexp-alist-alist
             '(dodar "^\\(.+?\\):\\([0-9]+\\):\\([0-9]+\\): error:" 1 2 3 2))
(add-to-list 'compilation-error-regexp-alist 'dodar)

(provide 'zevarev-mode)

;;; zevarev-mode.el ends here
