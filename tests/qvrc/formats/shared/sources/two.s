	.text
	.globl _two
_two:
	ret
	.section .debug_info,"dr"
	.long 0
