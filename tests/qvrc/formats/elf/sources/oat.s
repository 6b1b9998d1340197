	.section .rodata
	.globl oatdata
oatdata:
	.ascii "oat\n183\0"
